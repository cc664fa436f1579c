/*
 * Satisfies both calls without a panel: no layout, picture left unchanged.
 */
#include "server_list_preview.h"

std::optional<ServerListPanelLayout> LayOutServerListPanel(const CClientConfig&, const LayoutRect&) { return {}; }

void AddServerListPanel(Picture&, const ServerListPanelLayout&, const Picture&, PanelSystemParts) {}
