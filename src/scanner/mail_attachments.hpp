#pragma once
// Large files in the download folders of the Mail application.
#include "scanner/scan_context.hpp"

namespace pt {

inline constexpr std::uint64_t kMailWalkResults = 20000;
inline constexpr std::uint64_t kMailMinSize = 524288;  // 512 KiB
inline constexpr std::size_t kMailItemsKept = 100;
inline constexpr const char* kMailReason =
    "来自 macOS Mail 附件下载目录；清理前建议确认邮件或附件仍可重新获取。";

// The mail category: files of at least 512 KiB, each once, selected when older than
// 30 days; the 100 largest. Refused folders go to the diagnostics. Progress 0.84-0.98.
Category scan_mail_attachments(ScanContext& context);

}  // namespace pt
