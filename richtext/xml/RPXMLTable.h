// Tables in rich-text XML: the "table" element's own attributes (the body
// writer and reader handle those all items share), one "row" element per
// row and one "cell" element per position, each cell's content a body of
// its own, so tables nest. Reading a received body stays bounded: the grid
// may hold no more positions than the element has "cell" elements and no
// more than the table limits, tables nest at most as deep as documents
// allow, spans are cut to the free positions, pictures are only bitmaps,
// JPEG or PNG, and files are read only as the context allows.
#pragma once

#include "richtext/table/RPTableItem.h"
#include "richtext/xml/RPXMLBody.h"

#include <memory>
#include <string>

namespace richtext {

// Adds the table's attributes and its rows to Element.
void RPXMLWriteTable(TXMLTag& Element, const TRPTableItemInfo& Table,
                     const TRPXMLWriteContext& Context);

class TRPXMLTableReader {
public:
    // The table of the element's size in Data; nil when "rows" or "cols" is
    // missing, not positive or beyond what the element holds, or when Data
    // lies too deep in nested tables.
    static std::unique_ptr<TRPTableItemInfo> Create(const TXMLTag& Element, TCustomRPData& Data);

    explicit TRPXMLTableReader(TRPTableItemInfo& Table) : table_(Table) {}
    // One of the table's own attributes (Name in lower case).
    void Attribute(const std::string& Name, const std::string& Value);
    // The background picture, then the rows and cells. A "row" or "cell"
    // beyond the table raises rtl::EListError.
    void Finish(const TXMLTag& Element, const TRPXMLReadContext& Context);

private:
    TRPTableItemInfo& table_;
    std::string backClass_, backHex_, backFile_;
};

} // namespace richtext
