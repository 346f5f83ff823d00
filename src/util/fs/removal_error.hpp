#pragma once
#include <string>

namespace pt {

struct RemovalError {
  enum class Kind {
    // The path no longer leads to the object that was checked: it vanished, was
    // replaced, or a folder on the way became a link. Nothing was touched.
    TargetChanged,
    // The system or the Trash refused; `text` is its wording.
    Failed,
  };
  Kind kind = Kind::Failed;
  std::string text;
};

}  // namespace pt
