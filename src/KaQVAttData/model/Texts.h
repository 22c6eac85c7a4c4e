// The library's own texts, as the GBK bytes they are (the source files are
// UTF-8, so each literal is spelt in escapes with its text in the comment).
#pragma once

namespace KAQV::Texts {

// 构件: default item name of a new component item
inline constexpr const char kItemName[] = "\xB9\xB9\xBC\xFE";
// 新构件: base name of a new item when the definitions give none
inline constexpr const char kNewItemBase[] = "\xD0\xC2\xB9\xB9\xBC\xFE";
// 新节点: item name when construction left it empty
inline constexpr const char kNewNodeItemName[] = "\xD0\xC2\xBD\xDA\xB5\xE3";
// 保存%s失败!: message shown when a save fails
inline constexpr const char kSaveFailedFormat[] = "\xB1\xA3\xB4\xE6%s\xCA\xA7\xB0\xDC!";
// 地区: header: region
inline constexpr const char kHeaderArea[] = "\xB5\xD8\xC7\xF8";
// 清单库文件: header: bill library file
inline constexpr const char kHeaderQDFile[] = "\xC7\xE5\xB5\xA5\xBF\xE2\xCE\xC4\xBC\xFE";
// 清单编号: header: bill code
inline constexpr const char kHeaderQDCode[] = "\xC7\xE5\xB5\xA5\xB1\xE0\xBA\xC5";

}  // namespace KAQV::Texts
