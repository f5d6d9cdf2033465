// The filters of the file actions' open and save dialogs: a filter text
// ("description|mask|..."), and beside it one list entry per filter line
// so that the index the user chose maps back to a format (entries below 0
// are the lines of the application's custom filter; lines past the list
// are the office converters').
#pragma once

#include "richtext/actions/framework/RPATypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace richtext {

class TRPOfficeConverter;

// RPFFilter is the engine format's line when the panel's RPFLocalizable
// is off; CustomFilter the application's own lines; Converter may be nil.
void RPAMakeOpenFilter(TrvFileOpenFilterSet Filter, std::vector<int32_t>& List,
                       const std::string& RPFFilter, const std::string& CustomFilter,
                       TRPOfficeConverter* Converter, std::string& Text);
void RPAMakeSaveFilter(TrvFileSaveFilterSet Filter, std::vector<int32_t>& List,
                       const std::string& RPFFilter, const std::string& CustomFilter,
                       TRPOfficeConverter* Converter, std::string& Text);
// The format of the 0-based filter Index; SubIndex is the custom filter's
// line (from 1) or the converter's number (from 0).
TrvFileOpenFilter RPADecodeOpenFilterIndex(const std::vector<int32_t>& List, int32_t Index,
                                           int32_t& SubIndex);
TrvFileSaveFilter RPADecodeSaveFilterIndex(const std::vector<int32_t>& List, int32_t Index,
                                           int32_t& SubIndex);

} // namespace richtext
