// Captions that do not fit their button: the skinned button centres its
// caption on one line in a box 2 pixels inside each side and cuts what
// reaches beyond it, at both ends. The caption font keeps its 96-dpi size
// at any scale (so do the buttons' pictures), so a caption that does not
// fit at 96 dpi does not fit at 120 dpi either, and the other way round.
#include <string>

#include "caption_measure.h"
#include "check_context.h"
#include "game/game_layout.h"
#include "skin/skin_button_rules.h"
#include "text_codec.h"

void CheckCaptions(CheckContext& check) {
    const CClientConfig& config = check.config;
    const auto& buttons = config.GameButtons();
    CaptionMeasure measure;
    bool told = false;
    for (size_t i = 0; i < buttons.size(); ++i) {
        const GameButtonItem& item = buttons[i];
        // A button that is not made shows nothing; the GM chat button shows
        // the GM's name instead, and is made as wide as it.
        const bool made = item.image >= 1 && size_t(item.image) <= config.GamePics().size();
        if (!made || !item.title[0] || item.type == kGmChatButtonType) continue;
        if (!measure.Unavailable().empty()) {
            if (!told) check.Note(Where(Numbered("gamebutton%d", int(i) + 1), "title"),
                                  "captions not measured: " + measure.Unavailable());
            told = true;
            continue;
        }
        std::optional<int> needs = measure.Width(item.title);
        const int has = item.width - 2 * CaptionInset(0);
        if (!needs || *needs <= has) continue;
        const std::string shown =
            EncodeText(DecodeText(item.title, TextEncoding::kGbk).value_or(u""), TextEncoding::kUtf8).value_or("");
        check.Warn(Where(Numbered("gamebutton%d", int(i) + 1), "title"),
                   "\"" + shown + "\" needs " + std::to_string(*needs) + " pixels, its caption box has " +
                       std::to_string(has) + " (the button is " + std::to_string(item.width) +
                       " wide, less 2 on each side): the caption is cut at both ends, at 96 and at 120 dpi alike");
    }
}
