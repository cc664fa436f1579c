#pragma once
// Texts of the start-up failure boxes (UTF-8; shown through the wide API so
// they read correctly whatever the system code page).
namespace startup_text {
inline constexpr char kCaption[] = "启动失败";
inline constexpr char kMappingCaption[] = "启动失败!!!!!g";
inline constexpr char kMappingFailed[] = "CreateMapFile fail";
inline constexpr char kNothingAppended[] = "没有附加配置文件,请打包配置文件";
inline constexpr char kNotZip[] = "OpenZip失败";
inline constexpr char kIniMissing[] = "读取ini文件失败";
inline constexpr char kIniBroken[] = "装载ini文件失败";
inline constexpr char kPictureMissing[] = "读取图片失败";
}  // namespace startup_text
