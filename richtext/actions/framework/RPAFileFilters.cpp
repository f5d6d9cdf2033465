/*
 * Builds the filter text of the open and save dialogs along with a list saying what each line
 * stands for, and turns a chosen index back into a format. In the list a negative entry is a
 * position in the custom filter and any other entry is a format value. Converter lines get no
 * entries, so an index past the list's end means a converter. Decoding therefore needs the very
 * list that was filled together with the text shown.
 */
#include "richtext/actions/framework/RPAFileFilters.h"

#include "richtext/actions/framework/RPAControlPanel.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/interchange/RPOfficeConverter.h"

#include <algorithm>
#include <utility>

namespace richtext {

namespace {

struct TFilterBuilder {
    std::vector<int32_t>& List;
    std::string& Text;

    void Add(int32_t Entry, const std::string& Line) {
        List.push_back(Entry);
        Append(Line);
    }
    void Append(const std::string& Line) {
        // An empty line must not add a separator, since a stray bar would shift the description
        // and mask pairs after it.
        if (Line.empty()) return;
        if (!Text.empty()) Text += '|';
        Text += Line;
    }
    // One entry per description and mask pair of the custom filter.
    void AddCustom(const std::string& CustomFilter) {
        if (CustomFilter.empty()) return;
        // Descriptions and masks alternate between bars: "A|*.a|B|*.b" has 3 bars, so (3 + 1) / 2
        // gives 2 pairs and the entries -1 and -2. Counting starts at -1 because 0 is the RPF
        // entry.
        const auto pairs = static_cast<int32_t>(
            (std::count(CustomFilter.begin(), CustomFilter.end(), '|') + 1) / 2);
        for (int32_t i = 1; i <= pairs; ++i)
            List.push_back(-i);
        Append(CustomFilter);
    }
    void AddRPF(const std::string& RPFFilter) {
        // Decode casts the entry straight to the format type, so 0 means RPF only while ffiRPF and
        // ffeRPF both have the value 0.
        Add(0, RPASettings().RPFLocalizable ? RPAGetMessage(230) : RPFFilter);
    }
};

template <class Format>
Format Decode(const std::vector<int32_t>& List, int32_t Index, int32_t& SubIndex, Format Custom,
              Format Converters) {
    const auto count = static_cast<int32_t>(List.size());
    // Index counts from 0 and must not be negative. With 4 entries, index 5 gives Converters and
    // SubIndex 1, the second converter line.
    if (Index >= count) {
        SubIndex = Index - count;
        return Converters;
    }
    const int32_t entry = List[static_cast<size_t>(Index)];
    // Custom positions count from 1, unlike converter ones: entry -2 gives Custom with SubIndex 2.
    // For a built-in format SubIndex is 0.
    SubIndex = entry < 0 ? -entry : 0;
    return entry < 0 ? Custom : static_cast<Format>(entry);
}

} // namespace

void RPAMakeOpenFilter(TrvFileOpenFilterSet Filter, std::vector<int32_t>& List,
                       const std::string& RPFFilter, const std::string& CustomFilter,
                       TRPOfficeConverter* Converter, std::string& Text) {
    List.clear();
    Text.clear();
    TFilterBuilder builder{List, Text};
    if (Filter.Contains(ffiRPF)) builder.AddRPF(RPFFilter);
    // The order here is the order of the dialog's lines. It can change freely, as each line
    // records its own format in List.
    const std::pair<TrvFileOpenFilter, int> lines[] = {
        {ffiRTF, 231}, {ffiTextAuto, 235}, {ffiTextANSI, 233}, {ffiTextUnicode, 234}};
    for (const auto& [format, message] : lines)
        if (Filter.Contains(format)) builder.Add(format, RPAGetMessage(message));
    if (Filter.Contains(ffiCustom)) builder.AddCustom(CustomFilter);
    // Converter lines have to stay last: a line added after them would have a list entry that no
    // longer matches its position in the text.
    if (Filter.Contains(ffiOfficeConverters) && Converter)
        builder.Append(Converter->GetImportFilter());
}

void RPAMakeSaveFilter(TrvFileSaveFilterSet Filter, std::vector<int32_t>& List,
                       const std::string& RPFFilter, const std::string& CustomFilter,
                       TRPOfficeConverter* Converter, std::string& Text) {
    List.clear();
    Text.clear();
    TFilterBuilder builder{List, Text};
    if (Filter.Contains(ffeRPF)) builder.AddRPF(RPFFilter);
    const std::pair<TrvFileSaveFilter, int> lines[] = {{ffeRTF, 231},
                                                       {ffeTextANSI, 233},
                                                       {ffeTextUnicode, 234},
                                                       {ffeHTMLCSS, 237},
                                                       {ffeHTML, 238}};
    for (const auto& [format, message] : lines)
        if (Filter.Contains(format)) builder.Add(format, RPAGetMessage(message));
    // Custom entries follow the built-in ones in both List and Text, which keeps the two in step.
    if (Filter.Contains(ffeCustom)) builder.AddCustom(CustomFilter);
    if (Filter.Contains(ffeOfficeConverters) && Converter)
        builder.Append(Converter->GetExportFilter());
}

TrvFileOpenFilter RPADecodeOpenFilterIndex(const std::vector<int32_t>& List, int32_t Index,
                                           int32_t& SubIndex) {
    return Decode(List, Index, SubIndex, ffiCustom, ffiOfficeConverters);
}

TrvFileSaveFilter RPADecodeSaveFilterIndex(const std::vector<int32_t>& List, int32_t Index,
                                           int32_t& SubIndex) {
    return Decode(List, Index, SubIndex, ffeCustom, ffeOfficeConverters);
}

} // namespace richtext
