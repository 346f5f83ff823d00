/*
 * Chooses a fallback text by safety first, then by staleness or an age over 30 days.
 */
#include "ai/default_item_reason.hpp"

namespace pt {

std::string default_item_reason(const CleanItem& item) {
  if (item.safety == Safety::safe) return "低风险，可由系统或应用按需重建。";
  if (item.stale || item.days_ago > 30)
    return "已 " + std::to_string(item.days_ago) + " 天未修改，清理前建议确认用途。";
  return "可能有业务价值，清理前需要用户确认。";
}

}  // namespace pt
