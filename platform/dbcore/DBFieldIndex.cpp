/*
 * Keeps a sorted index of one field's values as keys in a tree file and answers finds by reading
 * ranges of those keys. EntriesOf turns a value into fixed-width byte strings (WordKey does so for
 * each word of a text), Group adds the record serial, and Build and Update store the result.
 * Candidates and EqualCandidates encode the sought value the same way, and Scan collects the
 * serials between two such keys. A change to the encoding must therefore reach writers and readers
 * together, and indexes already stored still hold the old bytes. Build opens its own transaction;
 * Update relies on its caller's.
 */
#include "dbcore/DBFieldIndex.h"

#include "dbcore/DBFindCriterion.h"
#include "dbcore/DBWordMatch.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "dbcore/KTTransaction.h"

#include <unicode/uchar.h>
#include <unicode/ucol.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace Quarn {

namespace {

// 48 value bytes and 8 serial bytes, 56 in all. The stored key is one byte longer, 57, because
// Group puts this length in front.
constexpr size_t kEntryBytes = DBFieldIndex::kValueBytes + 8;
/// The child of a text index that keeps its language; shorter than any entry,
/// so no scan of entries meets it.
const KTKey<2> kLanguageKey = KTKey<2>::FromContent(std::array<uint8_t, 2>{1, 1}.data(), 2);
/// What an index made before indexes kept their language was made in.
constexpr const char* kFormerLanguage = "en";

struct CollatorCloser {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};

/// The primary-strength collator of a language, opened once: opening one
/// costs more than a lookup. None when ICU cannot open it.
UCollator* PrimaryCollator(const std::string& language) {
    static std::mutex guard;
    static std::map<std::string, std::unique_ptr<UCollator, CollatorCloser>> collators;
    // The lock covers the lookup and the opening. The pointer handed out stays good after it is
    // released, since map entries are not removed while the program runs.
    const std::lock_guard lock(guard);
    auto found = collators.find(language);
    if (found == collators.end()) {
        UErrorCode status = U_ZERO_ERROR;
        UCollator* opened = ucol_open(language.c_str(), &status);
        if (U_FAILURE(status)) {
            if (opened) ucol_close(opened);
            opened = nullptr;
        } else {
            ucol_setStrength(opened, UCOL_PRIMARY);
        }
        // A failed opening is kept too, as a null pointer, so a language ICU cannot open is tried
        // once and not again at each word.
        found = collators.emplace(language, std::unique_ptr<UCollator, CollatorCloser>(opened)).first;
    }
    return found->second.get();
}

/// The primary collation key of a word, without its closing zero; at most
/// kValueBytes bytes.
std::vector<uint8_t> WordKey(const unistring& word, const std::string& language) {
    std::vector<uint8_t> key(256);
    UCollator* collator = PrimaryCollator(language);
    if (!collator) {
        key.assign(word.begin(), word.end());
    } else {
        int32_t length = ucol_getSortKey(collator, word.data(), int32_t(word.size()), key.data(), int32_t(key.size()));
        // ICU returns the length the whole key needs even when the buffer is too small, so a key
        // over 256 bytes is asked for a second time with room enough.
        if (length > int32_t(key.size())) {
            key.resize(size_t(length));
            length = ucol_getSortKey(collator, word.data(), int32_t(word.size()), key.data(), length);
        }
        key.resize(size_t(std::max(length, 0)));
        // The closing zero has to go: with it, the key of a word could not be a byte prefix of the
        // key of a longer word, and searches for word beginnings depend on that.
        while (!key.empty() && key.back() == 0)
            key.pop_back();
    }
    // Words that agree in their first 48 key bytes share one entry from here on; Decides refuses
    // keys that reach this length for that reason.
    if (key.size() > DBFieldIndex::kValueBytes) key.resize(DBFieldIndex::kValueBytes);
    return key;
}

// Zeros at the end keep the order of the shorter strings: 2A becomes 2A 00 00..., which still
// comes before 2A 2C 00...
std::vector<uint8_t> Padded(std::vector<uint8_t> bytes) {
    bytes.resize(DBFieldIndex::kValueBytes, 0);
    return bytes;
}

// The most significant byte goes first, so that comparing bytes from the left compares the
// numbers: 258 in two bytes is 01 02, after 255 as 00 FF.
void PutBigEndian(std::vector<uint8_t>& out, uint64_t value, int bytes) {
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

/// The next byte string after every one that begins with these bytes; empty
/// when there is none (all 0xFF).
std::vector<uint8_t> PrefixEnd(std::vector<uint8_t> bytes) {
    // A trailing FF cannot be raised, so it is dropped and the byte before it is raised instead:
    // 12 FF gives 13. FF alone gives the empty string, which Scan takes as no upper limit.
    while (!bytes.empty() && bytes.back() == 0xFF)
        bytes.pop_back();
    if (!bytes.empty()) ++bytes.back();
    return bytes;
}

// Lays out a stored key: the length byte 56, the value in bytes 1 to 48 (zero-filled if shorter),
// the serial in bytes 49 to 56, high byte first. Record 258 puts 01 in byte 55 and 02 in byte 56.
// Keys thus order by value, then by serial, and serial 0 gives the lowest key a value can have.
std::vector<uint8_t> Group(const std::vector<uint8_t>& value, uint64_t record) {
    std::vector<uint8_t> group(kEntryBytes + 1, 0);
    group[0] = uint8_t(kEntryBytes);
    std::copy_n(value.begin(), std::min(value.size(), DBFieldIndex::kValueBytes), group.begin() + 1);
    for (size_t i = 0; i < 8; ++i)
        group[kEntryBytes - i] = uint8_t(record >> (8 * i));
    return group;
}

/// The literal beginning of a pattern, up to its first wildcard or mark.
unistring LiteralStart(const unistring& pattern) {
    size_t end = 0;
    // "ab*c" gives "ab", and "*c" gives nothing, which makes the index decline the search. A
    // surrogate half is not alphanumeric, so a letter outside the basic plane also ends the
    // beginning; a shorter beginning only widens the range read.
    while (end < pattern.size() && u_isalnum(pattern[end]))
        ++end;
    return pattern.substr(0, end);
}

} // namespace

// The file is held by reference and must outlive the index object. The path is put together once
// here, and every later read or write of this index goes through it.
DBFieldIndex::DBFieldIndex(KTFile& file, const KTAbstractKey& tableKey, const KTAbstractKey& fieldKey,
                           uint16_t repetition, int32_t dataType, std::string language)
    : mFile(file), mPath(KFieldIndexes), mTableKey(tableKey), mFieldKey(fieldKey), mRepetition(repetition),
      mDataType(dataType), mLanguage(std::move(language)) {
    mPath.Append(mTableKey);
    mPath.Append(mFieldKey);
    mPath.Append(KTSerialKey<9>(repetition));
}

bool DBFieldIndex::Indexes(int32_t dataType) {
    // Relies on the numeric order of the type constants. A type placed between these two would
    // count as indexable, yet get no entries until EntriesOf has a case for it.
    return dataType >= DBData::kTypeText && dataType <= DBData::kTypeTimestamp;
}

DBError DBFieldIndex::DropField(KTFile& file, const KTAbstractKey& tableKey, const KTAbstractKey& fieldKey) {
    KTKey<255> path(KFieldIndexes);
    path.Append(KTSerialKey<9>(tableKey));
    path.Append(KTSerialKey<9>(fieldKey));
    KTPosition root;
    // A field without indexes is a success, and no transaction is opened for it. The path stops
    // above the repetition level, which is why one deletion takes all repetitions.
    if (!root.GetAnchor(file, KNull) || !root.NodeExists(path)) return {};
    KTTransaction transaction(file);
    DBError error = transaction.GetError();
    if (!error.IsError()) error = root.Delete(path);
    if (!error.IsError()) error = transaction.Commit();
    return error;
}

bool DBFieldIndex::Exists() const {
    KTPosition root;
    if (!root.GetAnchor(mFile, KNull) || !root.NodeExists(mPath)) return false;
    // The bytes of numbers, dates and times do not depend on a language, so for them the node's
    // presence is enough.
    if (mDataType != DBData::kTypeText) return true;
    KTPosition index;
    std::vector<uint8_t> kept;
    // An index with no language kept counts as an English one: it is there for a field in "en",
    // and absent for a field in "de".
    if (!index.GetAnchor(mFile, mPath) || index.Get(kLanguageKey, kept) == 0 || kept.empty())
        return mLanguage == kFormerLanguage;
    return std::string(kept.begin(), kept.end()) == mLanguage;
}

std::vector<DBFieldIndex::Entry> DBFieldIndex::EntriesOf(const DBData& value) const {
    std::vector<Entry> entries;
    // A value of another type than the index's is treated like an empty one: it adds nothing when
    // stored and finds nothing when sought.
    if (value.IsEmpty() || value.GetDataType() != mDataType) return entries;
    Entry entry;
    switch (mDataType) {
    case DBData::kTypeText: {
        // A word said twice is one entry.
        for (const unistring& word : WordPrefixMatcher::Words(value.GetAsText(), mLanguage.c_str())) {
            Entry key = Padded(WordKey(word, mLanguage));
            if (std::find(entries.begin(), entries.end(), key) == entries.end()) entries.push_back(std::move(key));
        }
        return entries;
    }
    case DBData::kTypeNumber: {
        // The bits of a double ordered as the numbers are.
        const uint64_t bits = std::bit_cast<uint64_t>(value.GetAsNumber() + 0.0);
        // Positive numbers get the sign bit set, to stand above the negatives; negatives are
        // inverted, because their bits grow with their magnitude. So -2.0 (C000...) becomes
        // 3FFF..., -1.0 (BFF0...) becomes 400F... and 1.0 (3FF0...) becomes BFF0.... Adding 0.0
        // beforehand turns -0.0 into 0.0, so both zeros share one entry.
        PutBigEndian(entry, (bits >> 63) ? ~bits : bits | (uint64_t{1} << 63), 8);
        break;
    }
    case DBData::kTypeDate:
        // Flipping the sign bit moves negative values below positive ones in unsigned order: -1
        // becomes 7FFFFFFF and 0 becomes 80000000. Times and timestamps do the same in 64 bits.
        PutBigEndian(entry, uint32_t(value.GetAsDate()) ^ 0x80000000u, 4);
        break;
    case DBData::kTypeTime:
        PutBigEndian(entry, uint64_t(value.GetAsTime()) ^ (uint64_t{1} << 63), 8);
        break;
    case DBData::kTypeTimestamp:
        PutBigEndian(entry, uint64_t(value.GetAsTimestamp()) ^ (uint64_t{1} << 63), 8);
        break;
    default:
        return entries;
    }
    entries.push_back(Padded(std::move(entry)));
    return entries;
}

DBError DBFieldIndex::Build(const std::vector<uint64_t>& records, const std::vector<DBData>& values) {
    KTTransaction transaction(mFile);
    DBError error = transaction.GetError();
    // An index made in another language orders its words otherwise: it goes.
    KTPosition root;
    // Whatever stands at the path is removed, in the same language or not, so no entry of an
    // earlier build survives. An error here or later skips the remaining steps, and the commit
    // with them.
    if (!error.IsError() && root.GetAnchor(mFile, KNull) && root.NodeExists(mPath)) error = root.Delete(mPath);
    KTPosition index;
    if (!error.IsError()) error = index.PutAnchor(mFile, mPath);
    if (!error.IsError() && mDataType == DBData::kTypeText)
        error = index.Put(kLanguageKey, mLanguage.data(), uint32_t(mLanguage.size()));
    // The entries go in in their own order, so that the store appends them
    // rather than inserting each amid the others.
    std::vector<std::array<uint8_t, kEntryBytes + 1>> groups;
    groups.reserve(records.size());
    // Rows pair up by position; if one vector is longer, its surplus is ignored. A text may add
    // several groups per row, an empty value none.
    for (size_t row = 0; row < records.size() && row < values.size(); ++row)
        for (const Entry& entry : EntriesOf(values[row])) {
            const std::vector<uint8_t> group = Group(entry, records[row]);
            std::copy(group.begin(), group.end(), groups.emplace_back().begin());
        }
    std::sort(groups.begin(), groups.end());
    for (const auto& group : groups) {
        if (error.IsError()) break;
        error = index.Put(KTKey<kEntryBytes + 1>::FromContent(group.data(), group.size()));
    }
    if (!error.IsError()) error = transaction.Commit();
    return error;
}

DBError DBFieldIndex::Update(uint64_t record, const DBData& before, const DBData& after) const {
    std::vector<Entry> gone = EntriesOf(before);
    std::vector<Entry> come = EntriesOf(after);
    KTPosition index;
    if (DBError error = index.PutAnchor(mFile, mPath); error.IsError()) return error;
    // Only the difference is written: when "red car" becomes "red bus", the entry of "car" is
    // deleted, that of "bus" is put, and that of "red" is left alone.
    for (const Entry& entry : gone) {
        if (std::find(come.begin(), come.end(), entry) != come.end()) continue;
        const std::vector<uint8_t> group = Group(entry, record);
        const auto key = KTKey<kEntryBytes + 1>::FromContent(group.data(), group.size());
        // An entry that is already absent is passed over rather than deleted.
        if (index.NodeExists(key)) {
            if (DBError error = index.Delete(key); error.IsError()) return error;
        }
    }
    for (const Entry& entry : come) {
        if (std::find(gone.begin(), gone.end(), entry) != gone.end()) continue;
        const std::vector<uint8_t> group = Group(entry, record);
        if (DBError error = index.Put(KTKey<kEntryBytes + 1>::FromContent(group.data(), group.size()));
            error.IsError())
            return error;
    }
    return {};
}

// Appends to records without clearing them, in key order: serials ascend within one value but not
// across values, and a record with several matching words appears several times. Callers sort and
// remove duplicates.
void DBFieldIndex::Scan(const Entry& from, const Entry& to, std::vector<uint64_t>& records) const {
    const std::vector<uint8_t> first = Group(from, 0);
    // An empty `to` means no upper limit: 57 bytes of FF lie after every entry, since entries
    // begin with 56. Otherwise serial 0 makes the bound the lowest key of `to`, ahead of its
    // records.
    std::vector<uint8_t> last = to.empty() ? std::vector<uint8_t>(kEntryBytes + 1, 0xFF) : Group(to, 0);
    (void)mFile.VisitChildrenInRange(mPath, {first.data(), first.size()}, {last.data(), last.size()},
                                     [&records](KTFile::Bytes key) {
                                         if (key.size() != kEntryBytes + 1) return true;
                                         uint64_t serial = 0;
                                         for (size_t i = key.size() - 8; i < key.size(); ++i)
                                             serial = serial << 8 | key[i];
                                         records.push_back(serial);
                                         return true;
                                     });
}

bool DBFieldIndex::ReadValueOrder(std::vector<std::pair<uint64_t, uint32_t>>& records) const {
    records.clear();
    if (!Indexes(mDataType) || mDataType == DBData::kTypeText || !Exists()) return false;
    // A single zero byte sorts before the length byte that begins each entry, so the scan starts
    // ahead of them all; the size check then drops whatever is not an entry.
    const std::vector<uint8_t> first(1, 0);
    const std::vector<uint8_t> last(kEntryBytes + 1, 0xFF);
    std::vector<uint8_t> previous;
    uint32_t place = 0;
    const DBError error = mFile.VisitChildrenInRange(
        mPath, {first.data(), first.size()}, {last.data(), last.size()}, [&](KTFile::Bytes key) {
            if (key.size() != kEntryBytes + 1) return true;
            // The value's bytes stand between the length byte and the serial.
            const auto value = key.subspan(1, kValueBytes);
            // The place rises only when the value's bytes change: values 5, 5, 7 get places 0, 0,
            // 1. An empty `previous` marks the first entry, which keeps place 0.
            if (!previous.empty() && !std::equal(value.begin(), value.end(), previous.begin())) ++place;
            previous.assign(value.begin(), value.end());
            uint64_t serial = 0;
            for (size_t i = key.size() - 8; i < key.size(); ++i)
                serial = serial << 8 | key[i];
            records.emplace_back(serial, place);
            return true;
        });
    // A scan that broke off leaves a partial order, so nothing of it is given out.
    if (error.IsError()) records.clear();
    return !error.IsError();
}

bool DBFieldIndex::EqualCandidates(const DBData& value, std::vector<uint64_t>& records) const {
    records.clear();
    bool first = true;
    // Narrows the records to those with the entry; false once none is left,
    // when the other entries need not be read.
    const auto meet = [&](const Entry& entry) {
        std::vector<uint64_t> met;
        // The entry has its full 48 bytes, so PrefixEnd gives the next possible value, and the
        // range holds every serial of exactly this entry.
        Scan(entry, PrefixEnd(entry), met);
        // One word's entries come in record order already (a word's prefix
        // may gather several): only those out of order pay for a sort.
        if (!std::is_sorted(met.begin(), met.end())) std::sort(met.begin(), met.end());
        met.erase(std::unique(met.begin(), met.end()), met.end());
        if (first) {
            records.swap(met);
            first = false;
        } else {
            std::vector<uint64_t> both;
            std::set_intersection(records.begin(), records.end(), met.begin(), met.end(), std::back_inserter(both));
            records.swap(both);
        }
        return !records.empty();
    };
    // For a text index this branch is reached only with an empty value or one of another type;
    // EntriesOf then gives nothing and the answer is false.
    if (mDataType != DBData::kTypeText || value.IsEmpty() || value.GetDataType() != mDataType) {
        const std::vector<Entry> entries = EntriesOf(value);
        for (const Entry& entry : entries)
            if (!meet(entry)) break;
        return !entries.empty();
    }
    // A text's words are keyed one at a time, as they are met: a word in no
    // record ends the search, and the words after it cost nothing.
    const std::vector<unistring> words = WordPrefixMatcher::Words(value.GetAsText(), mLanguage.c_str());
    std::vector<Entry> entries;
    for (const unistring& word : words) {
        // A word said twice is one entry.
        Entry key = Padded(WordKey(word, mLanguage));
        if (std::find(entries.begin(), entries.end(), key) != entries.end()) continue;
        entries.push_back(std::move(key));
        if (!meet(entries.back())) break;
    }
    // True with no records is a real answer, that no record has all the words; false says that
    // there was nothing to look up.
    return !words.empty();
}

bool DBFieldIndex::Decides(const DBFindCriterion& criterion) const {
    if (!Indexes(mDataType)) return false;
    if (mDataType == DBData::kTypeText) {
        // A word begins another when its primary key begins the other's, as
        // the criterion judges it: the entries decide while every word's key
        // is shorter than what an entry keeps of a word's.
        if (criterion.GetKind() != DBFindCriterion::kWordsBegin) return false;
        bool any = false;
        for (const unistring& word : criterion.GetWords()) {
            const std::vector<uint8_t> key = WordKey(word, mLanguage);
            // A key of 48 bytes may have been cut, and then a match of entries would not prove a
            // match of words. A key of 47 bytes is known to be whole.
            if (key.size() >= kValueBytes) return false;
            // Words with an empty key do not count, because Candidates skips them too; with no
            // other word there is nothing for the index to decide.
            any = any || !key.empty();
        }
        return any;
    }
    switch (criterion.GetKind()) {
    case DBFindCriterion::kEqual:
    case DBFindCriterion::kLess:
    case DBFindCriterion::kLessOrEqual:
    case DBFindCriterion::kGreater:
    case DBFindCriterion::kGreaterOrEqual:
    case DBFindCriterion::kRange:
        return true;
    default:
        return false;
    }
}

bool DBFieldIndex::Candidates(const DBFindCriterion& criterion, std::vector<uint64_t>& records) const {
    records.clear();
    // A value's entry, and the entry after every value that begins with a key.
    const auto valueEntry = [this](const DBData& value) {
        std::vector<Entry> entries = EntriesOf(value);
        return entries.empty() ? Entry() : entries.front();
    };
    const auto prefixRange = [this, &records](const unistring& word) {
        if (word.empty()) return false;
        const std::vector<uint8_t> key = WordKey(word, mLanguage);
        if (key.empty()) return false;
        // The key is raised before it is padded, so the range takes in longer words: 2A 2C reads
        // from 2A 2C 00... up to 2A 2D 00..., which includes 2A 2C 50.
        Scan(Padded(key), Padded(PrefixEnd(key)), records);
        return true;
    };
    // Every word narrows: the records of each word's entries, intersected.
    const auto allWords = [this, &records](const std::vector<unistring>& words, bool prefix) {
        bool first = true;
        for (const unistring& word : words) {
            const std::vector<uint8_t> key = WordKey(word, mLanguage);
            // An empty key gives no range to read. Skipping the word leaves the candidates wider,
            // whereas intersecting with an empty range would lose them all.
            if (key.empty()) continue;
            std::vector<uint64_t> met;
            // For whole words the key is padded first, so only its last byte is raised and the
            // range holds that one entry; for beginnings the raised key itself spans every longer
            // word.
            Scan(Padded(key), Padded(PrefixEnd(prefix ? key : Padded(key))), met);
            std::sort(met.begin(), met.end());
            met.erase(std::unique(met.begin(), met.end()), met.end());
            // A flag is needed here, as an empty `records` may also mean that earlier words have
            // nothing in common, and the next word must not fill it again.
            if (first) {
                records.swap(met);
                first = false;
            } else {
                std::vector<uint64_t> both;
                std::set_intersection(records.begin(), records.end(), met.begin(), met.end(),
                                      std::back_inserter(both));
                records.swap(both);
            }
        }
        return !first;
    };
    bool used = true;
    if (mDataType == DBData::kTypeText) {
        switch (criterion.GetKind()) {
        case DBFindCriterion::kWordsBegin:
            used = allWords(criterion.GetWords(), true);
            break;
        case DBFindCriterion::kWordsEqual:
            used = allWords(criterion.GetWords(), false);
            break;
        case DBFindCriterion::kEqual:
            used = allWords(WordPrefixMatcher::Words(criterion.GetLow().GetAsText(), mLanguage.c_str()), false);
            break;
        case DBFindCriterion::kPattern:
        case DBFindCriterion::kPhraseAtWord:
            // Only the first literal run is looked up, as the beginning of some word; the rest of
            // the pattern is left to the criterion.
            used = prefixRange(LiteralStart(criterion.GetText()));
            break;
        // An invalid criterion is answered with no records, and nothing is read for it.
        case DBFindCriterion::kInvalid:
            break;
        default:
            used = false;
        }
    } else {
        const Entry low = valueEntry(criterion.GetLow());
        switch (criterion.GetKind()) {
        case DBFindCriterion::kEqual:
            // The bounds below follow from the half-open range: starting or ending at `low` puts
            // its records in or out respectively, while PrefixEnd(low) stands just after them.
            // "Less or equal" thus ends at PrefixEnd(low), and "greater" starts there.
            Scan(low, PrefixEnd(low), records);
            break;
        case DBFindCriterion::kLess:
            Scan(Entry(kValueBytes, 0), low, records);
            break;
        case DBFindCriterion::kLessOrEqual:
            Scan(Entry(kValueBytes, 0), PrefixEnd(low), records);
            break;
        case DBFindCriterion::kGreater:
            Scan(PrefixEnd(low), Entry(), records);
            break;
        case DBFindCriterion::kGreaterOrEqual:
            Scan(low, Entry(), records);
            break;
        case DBFindCriterion::kRange:
            Scan(low, PrefixEnd(valueEntry(criterion.GetHigh())), records);
            break;
        case DBFindCriterion::kInvalid:
            break;
        default:
            used = false;
        }
        // Without an entry for the low value the range just read had no meaning; its records are
        // dropped below and the caller is told to read them all.
        if (used && low.empty() && criterion.GetKind() != DBFindCriterion::kInvalid) used = false;
    }
    if (!used) {
        records.clear();
        return false;
    }
    // A range over several values comes in value order, so serials 7, 3, 7 may arrive and leave as
    // 3, 7.
    std::sort(records.begin(), records.end());
    records.erase(std::unique(records.begin(), records.end()), records.end());
    return true;
}

} // namespace Quarn
