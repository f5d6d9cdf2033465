#include "xml/XmlNodes.h"

namespace xml {
namespace {

// Names are short: a loop compares them faster than a call to memcmp
// (which std::equal and == on strings become).
bool SameName(const std::string& known, std::string_view name) {
    if (known.size() != name.size()) return false;
    const char* k = known.data();
    for (size_t i = 0; i < name.size(); ++i)
        if (k[i] != name[i]) return false;
    return true;
}

} // namespace

int32_t GrowCapacity(int32_t capacity) {
    if (capacity < 9) return capacity + 4;
    if (capacity <= 64) return capacity + 16;
    return capacity + capacity / 4;
}

TXmlNameTable::TXmlNameTable(int32_t bucketCount) : TXmlNameTable(Empty{}, bucketCount) {
    InternPredefined();
}

TXmlNameTable::TXmlNameTable(Empty, int32_t bucketCount) : Buckets(bucketCount) {}

void TXmlNameTable::InternPredefined() {
    TextID = GetID("#text");
    CDATASectionID = GetID("#cdata-section");
    CommentID = GetID("#comment");
    DocumentID = GetID("#document");
    XmlID = GetID("xml");
}

int32_t TXmlNameTable::BucketOf(std::string_view name) const {
    uint32_t hash = 0;
    for (char c : name)
        hash = hash * 33 + static_cast<unsigned char>(c);
    // Tables have 4096 buckets unless a stored table said otherwise: a
    // mask then spares a division on every name the parser meets.
    auto count = static_cast<uint32_t>(Buckets.size());
    return static_cast<int32_t>((count & (count - 1)) == 0 ? hash & (count - 1) : hash % count);
}

int32_t TXmlNameTable::GetID(std::string_view name) {
    if (name.empty()) return -1;
    int32_t bucketIndex = BucketOf(name);
    std::vector<int32_t>& bucket = Buckets[bucketIndex];
    if (bucket.size() <= LongBucket) {
        for (int32_t id : bucket)
            if (SameName(Names[id], name)) return id;
    } else if (auto found = longBucketIDs_.find(name); found != longBucketIDs_.end()) {
        return *found;
    }
    int32_t id = NameCount();
    Names.emplace_back(name);
    bucket.push_back(id);
    if (bucket.size() == LongBucket + 1)
        IndexBucket(bucketIndex);
    else if (bucket.size() > LongBucket + 1)
        longBucketIDs_.insert(id);
    return id;
}

void TXmlNameTable::IndexBucket(int32_t bucket) {
    for (int32_t id : Buckets[bucket])
        if (BucketOf(Names[id]) == bucket) longBucketIDs_.insert(id); // keeps the first of a name
}

void TXmlNameTable::FinishLoading() {
    for (int32_t bucket = 0; bucket < static_cast<int32_t>(Buckets.size()); ++bucket)
        if (Buckets[bucket].size() > LongBucket) IndexBucket(bucket);
    InternPredefined();
}

const std::string& TXmlNameTable::NameOf(int32_t id) const {
    static const std::string none;
    return HoldsID(id) ? Names[id] : none;
}

TXmlNameTable& SharedNameTable() {
    // Made on first use and held until exit; documents hold their own
    // references, so the table outlives every document that uses it.
    static const rtl::TIntfPtr<TXmlNameTable> table(new TXmlNameTable());
    return *table;
}

} // namespace xml
