// The objects kept around items: checkpoints, and the working data of
// unused-style removal with the compaction of a style collection.
#include "richtext/model/RPItem.h"

namespace richtext {

// ---- checkpoints ----

void TRPCPInfo::Assign(const TRPCPInfo& Source, bool TagsArePChars) {
    Name = Source.Name;
    RaiseEvent = Source.RaiseEvent;
    Tag = RPCopyTag(Source.Tag, TagsArePChars);
    Persistent = Source.Persistent;
}

std::unique_ptr<TRPCPInfo> TRPCPInfo::CreateCopy(const TRPCPInfo& Source, bool TagsArePChars) {
    auto copy = std::make_unique<TRPCPInfo>();
    // The copy starts unlinked and without an owner, with ItemNo at -1, since Assign leaves those
    // members at their defaults.
    copy->Assign(Source, TagsArePChars);
    return copy;
}

// ---- unused-style removal ----

TRPDeleteUnusedStylesData::TRPDeleteUnusedStylesData(bool APurgeTextStyles, bool APurgeParaStyles,
                                                     bool APurgeListStyles)
    : PurgeTextStyles(APurgeTextStyles), PurgeParaStyles(APurgeParaStyles),
      PurgeListStyles(APurgeListStyles) {}

namespace {
void InitList(TRPIntegerList& inUse, const TCustomRPInfos& styles, bool purge) {
    // A kind that is not purged gets 1 everywhere, and Renumbered maps such an entry to the same
    // number (StyleNo + 1 - 1).
    inUse.Fill(purge ? 0 : 1, styles.Count());
    if (!purge) return;
    for (int32_t i = 0; i < styles.Count(); ++i)
        if (styles.GetInfo(i)->Standard) inUse.SetItem(i, 1);
}
} // namespace

void TRPDeleteUnusedStylesData::Init(TRPStyle& RPStyle) {
    // Filling the lists again would wipe the marks that items have set since the first call.
    if (Initialized) return;
    InitList(TextStylesInUse, RPStyle.GetTextStyles(), PurgeTextStyles);
    InitList(ParaStylesInUse, RPStyle.GetParaStyles(), PurgeParaStyles);
    InitList(ListStylesInUse, RPStyle.GetListStyles(), PurgeListStyles);
    if (PurgeTextStyles && RPStyle.DefUnicodeStyle >= 0) {
        if (RPStyle.DefUnicodeStyle < TextStylesInUse.Count())
            Mark(TextStylesInUse, RPStyle.DefUnicodeStyle);
        else
            RPStyle.DefUnicodeStyle = -1;
    }
    Initialized = true;
}

void TRPDeleteUnusedStylesData::Mark(TRPIntegerList& InUse, int32_t StyleNo) {
    if (StyleNo >= 0 && StyleNo < InUse.Count()) InUse.SetItem(StyleNo, 1);
}

int32_t TRPDeleteUnusedStylesData::Renumbered(const TRPIntegerList& InUse, int32_t StyleNo) {
    if (StyleNo < 0) return StyleNo;
    if (StyleNo >= InUse.Count()) return -1;
    // The entry must already be a shift, as left by RPCompactStyleCollection. With marks 1, 0, 1,
    // 0, 1 the shifts are 1, 0, 2, 0, 3, so style 4 becomes 4 + 1 - 3 = 2 and style 3 becomes -1.
    const int32_t shift = InUse.GetItem(StyleNo);
    return shift == 0 ? -1 : StyleNo + 1 - shift;
}

namespace {
// Old index to new index, -1 for a removed style.
TRPIntegerList MappingOf(const TRPIntegerList& inUse) {
    TRPIntegerList mapping;
    for (int32_t i = 0; i < inUse.Count(); ++i)
        mapping.Add(TRPDeleteUnusedStylesData::Renumbered(inUse, i));
    return mapping;
}
} // namespace

void TRPDeleteUnusedStylesData::CompactStyles(TRPStyle& RPStyle) {
    // A second pass would delete again at the same zero entries, this time hitting styles that
    // were kept.
    if (Compacted) return;
    if (PurgeTextStyles) RPCompactStyleCollection(RPStyle.GetTextStyles(), TextStylesInUse);
    if (PurgeParaStyles) RPCompactStyleCollection(RPStyle.GetParaStyles(), ParaStylesInUse);
    if (PurgeListStyles) RPCompactStyleCollection(RPStyle.GetListStyles(), ListStylesInUse);
    // Paragraph styles name the text style of their paragraphs too.
    if (PurgeTextStyles) {
        // The mapping is right only after the text styles were compacted above, because before
        // that the list holds plain marks and every kept style would map to its old number.
        const TRPIntegerList textMapping = MappingOf(TextStylesInUse);
        TParaInfos& paras = RPStyle.GetParaStyles();
        for (int32_t i = 0; i < paras.Count(); ++i) {
            TParaInfo& para = *paras.GetItem(i);
            para.DefStyleNo = TCustomRPInfo::MapReference(para.DefStyleNo, textMapping);
        }
    }
    Compacted = true;
}

void RPCompactStyleCollection(TCustomRPInfos& Styles, TRPIntegerList& InUse) {
    // The shift starts at 1, not 0, so that a kept style with nothing removed before it still
    // differs from a removed one.
    int32_t shift = 1;
    for (int32_t i = 0; i < InUse.Count(); ++i)
        if (InUse.GetItem(i) != 0)
            InUse.SetItem(i, shift);
        else
            ++shift;
    // Deleting from the end keeps the lower indexes valid. The smaller of the two counts guards
    // against a list and a collection of different lengths.
    for (int32_t i = std::min(Styles.Count(), InUse.Count()) - 1; i >= 0; --i)
        if (InUse.GetItem(i) == 0) Styles.Delete(i);
    // A reference to a removed style becomes -1 (none), never the number of
    // another style.
    const TRPIntegerList mapping = MappingOf(InUse);
    for (int32_t i = 0; i < Styles.Count(); ++i) {
        TCustomRPInfo& style = *Styles.GetInfo(i);
        style.BaseStyleNo = TCustomRPInfo::MapReference(style.BaseStyleNo, mapping);
        style.RenumberReferences(mapping, nullptr);
    }
}

} // namespace richtext

namespace richtext {

std::optional<std::string> RPFormatTexts(std::string_view Format,
                                         const std::vector<std::string>& Texts) {
    // Expands "%s" with optional parts in the order "%index:-width s" (written without the space),
    // and "%%" to one percent sign. Anything else after a percent sign, or an index without a
    // text, gives nullopt instead of a partial result.
    std::string out;
    size_t next = 0;
    // A decimal number, stopping once it is too large to matter.
    auto number = [&](size_t& at) {
        size_t value = 0;
        // The value stops growing once it exceeds 100000, so it cannot overflow. Digits left
        // unread then fail the test for ':' or 's'.
        while (at < Format.size() && Format[at] >= '0' && Format[at] <= '9' && value <= 100000)
            value = value * 10 + static_cast<size_t>(Format[at++] - '0');
        return value;
    };
    for (size_t i = 0; i < Format.size(); ++i) {
        if (Format[i] != '%') {
            out += Format[i];
            continue;
        }
        if (++i < Format.size() && Format[i] == '%') {
            out += '%';
            continue;
        }
        // A number may be an index or a width, and only a following ':' tells which. For "%5s" the
        // 5 is read, no ':' follows, and i goes back so that the 5 is read again as the width.
        const size_t start = i;
        const size_t index = number(i);
        if (i < Format.size() && Format[i] == ':' && i > start) {
            // An index also moves the running position: "%1:s %s" prints texts 1 and 2.
            next = index;
            ++i;
        } else {
            i = start;
        }
        const bool left = i < Format.size() && Format[i] == '-';
        if (left) ++i;
        const size_t width = number(i);
        if (i >= Format.size() || Format[i] != 's' || width > 1024 || next >= Texts.size())
            return std::nullopt;
        const std::string& text = Texts[next++];
        // Width is a minimum counted in bytes: "ab" at width 5 gets three spaces, while a longer
        // text is kept whole.
        const std::string pad(width > text.size() ? width - text.size() : 0, ' ');
        out += left ? text + pad : pad + text;
    }
    return out;
}

} // namespace richtext
