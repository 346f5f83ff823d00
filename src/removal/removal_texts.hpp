#pragma once
// The failure texts of the removal pipeline: one default table that every job starts
// from, and a job's own table as the few texts it words differently.
#include <array>
#include <cstddef>
#include <string_view>

namespace pt {

// "{}" in a text is filled (fill_text): the system's error text for `inaccessible`,
// `metadata_unreadable` and `pin_failed`; the scanned and the current value for
// `type_changed` and `size_grew`; the remover's text for `act_failed` and
// `act_target_changed`.
struct RemovalTexts {
  std::string_view gone;
  std::string_view excluded;
  std::string_view protected_path;
  std::string_view app_excluded;
  std::string_view link;
  std::string_view inaccessible;
  std::string_view outside_roots;
  std::string_view real_outside_roots;
  std::string_view system_path;
  std::string_view out_of_scope;
  std::string_view metadata_unreadable;
  std::string_view pin_failed;
  std::string_view no_longer_a_file;
  std::string_view type_changed;
  std::string_view risky;
  std::string_view size_now_zero;
  std::string_view size_grew;
  // The act (act_on_checked): a refusal of the remover or the Trash, and a target that
  // is no longer the checked object.
  std::string_view act_failed;
  std::string_view act_target_changed;
  std::string_view cannot_resolve_home;
  std::string_view outside_home;
};

inline constexpr std::string_view kRemovalPathGone = "路径已不存在";
inline constexpr std::string_view kRemovalPathExcluded = "路径已被排除规则保护";
inline constexpr std::string_view kRemovalPathProtected = "路径已被保护规则排除";
inline constexpr std::string_view kRemovalOutsideRoots = "路径不在允许清理范围内";
inline constexpr std::string_view kRemovalSystemPath = "拒绝清理受保护系统路径";
inline constexpr std::string_view kRemovalCannotResolveHome = "cannot resolve home directory";
inline constexpr std::string_view kRemovalOutsideHome =
    "refusing to permanently delete paths outside the home directory";

inline constexpr RemovalTexts kDefaultRemovalTexts{
    .gone = kRemovalPathGone,
    .excluded = kRemovalPathExcluded,
    .protected_path = kRemovalPathProtected,
    .app_excluded = "应用已被排除规则保护",
    .link = "路径是符号链接，已跳过以避免越界清理",
    .inaccessible = "路径不可访问: {}",
    .outside_roots = kRemovalOutsideRoots,
    .real_outside_roots = "真实路径不在允许清理范围内",
    .system_path = kRemovalSystemPath,
    .out_of_scope = kRemovalOutsideRoots,
    .metadata_unreadable = "路径元数据读取失败: {}",
    .pin_failed = kRemovalPathGone,
    .no_longer_a_file = "项目类型已变化，扫描时是文件候选",
    .type_changed = "项目类型已变化：扫描时 {}，当前 {}",
    .risky = "高风险项目不允许直接永久删除",
    .size_now_zero = "路径大小已变化为 0，跳过清理",
    .size_grew = "路径大小变化过大：扫描时 {}，当前 {}",
    .act_failed = "{}",
    // The object checked is no longer at its path: for the user, it is gone.
    .act_target_changed = kRemovalPathGone,
    .cannot_resolve_home = kRemovalCannotResolveHome,
    .outside_home = kRemovalOutsideHome,
};

// Every text of a table, in field order. The fields are bound by position, so a field
// added to RemovalTexts and not here is a compile error, never a silently empty text.
constexpr std::array<std::string_view*, 21> removal_text_fields(RemovalTexts& texts) {
  auto& [t0, t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13, t14, t15, t16, t17, t18, t19,
         t20] = texts;
  return {&t0,  &t1,  &t2,  &t3,  &t4,  &t5,  &t6,  &t7,  &t8,  &t9, &t10,
          &t11, &t12, &t13, &t14, &t15, &t16, &t17, &t18, &t19, &t20};
}

// A job's table: its own texts, the default for every text it leaves empty.
constexpr RemovalTexts removal_texts(RemovalTexts own) {
  RemovalTexts defaults = kDefaultRemovalTexts;
  auto mine = removal_text_fields(own);
  auto fallback = removal_text_fields(defaults);
  for (std::size_t i = 0; i < mine.size(); ++i)
    if (mine[i]->empty()) *mine[i] = *fallback[i];
  return own;
}

}  // namespace pt
