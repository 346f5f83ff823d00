#pragma once
// The property-list reader over libplist (XML and binary forms).
#include <memory>

#include "platform/plist_reader.hpp"

namespace pt {

class LibplistReader final : public PlistReader {
 public:
  std::optional<PlistValue> parse(std::string_view bytes) const override;
};

std::shared_ptr<PlistReader> make_plist_reader();

}  // namespace pt
