/*
 * Picks a text's Japanese or English form by the process-wide display language.
 */
#include "core/MultilingualString.h"

#include "core/Translation.h"

namespace doodle::core {

const std::optional<std::string>& MultilingualString::Get() const { return Get(translation::SelectLang()); }

}  // namespace doodle::core
