/*
 * Builds the style lists shown for a layout selection, either for one style type or for every type
 * that has styles. Both builders merge the local and theme sheets through StylesOfType, number the
 * merged styles in map order, and then let AppendSorted put them in locale order behind a header
 * and a default entry. Numbering therefore comes before sorting, and command numbers need not rise
 * down the list. The index and found flag of the result follow the entry that is marked as
 * current.
 */
#include "layoutmode/inspector/CustomStyleList.h"

#include "dbcore/DBResource.h"
#include "ovengine/OVStyle.h"

#include <unicode/coll.h>

#include <algorithm>
#include <memory>

using Quarn::OVStyle;

namespace {

constexpr int32_t kDefaultStyleText = 268;

/// Orders display names as the locale does; code units when it has no collator.
class NameOrder {
public:
    explicit NameOrder(const std::string& locale) {
        UErrorCode status = U_ZERO_ERROR;
        mCollator.reset(icu::Collator::createInstance(icu::Locale(locale.c_str()), status));
        // U_FAILURE ignores ICU warnings, so a locale that merely falls back to the root rules
        // keeps its collator. Only a real error drops it and leaves Less to compare code units.
        if (U_FAILURE(status)) mCollator.reset();
    }
    bool Less(const Quarn::unistring& a, const Quarn::unistring& b) const {
        if (!mCollator) return a < b;
        UErrorCode status = U_ZERO_ERROR;
        // The lengths are passed in UTF-16 code units, so the names need no terminator.
        return mCollator->compare(reinterpret_cast<const UChar*>(a.data()), int32_t(a.size()),
                                  reinterpret_cast<const UChar*>(b.data()), int32_t(b.size()), status) == UCOL_LESS;
    }

private:
    std::unique_ptr<icu::Collator> mCollator;
};

CustomStyleCommand Header(int32_t type) {
    CustomStyleCommand header;
    header.title = StyleTypeDisplayName(type);
    header.isSeparator = true;
    header.styleID = type;
    return header;
}

// Without a command the entry carries -1, which keeps kDefaultStyleCommand for the selection's own
// type when several types are listed together.
CustomStyleCommand DefaultEntry(int32_t type, bool withCommand) {
    CustomStyleCommand entry;
    entry.title = Quarn::DBResource::GetResourceString(329, kDefaultStyleText);
    entry.command = withCommand ? kDefaultStyleCommand : -1;
    entry.isDefault = true;
    entry.styleID = type;
    return entry;
}

int32_t CommandOfCount(size_t count) {
    // Count 0 gives 0x9C00 and count 255 gives 0x9CFF; from count 256 on the number stays at
    // 0x9CFF instead of running past the range.
    return count < 256 ? kFirstCustomStyleCommand + static_cast<int32_t>(count) : kLastCustomStyleCommand;
}

/// The custom styles of a type: the local sheet's, then the theme's, less the deleted ones.
CustomStyleMap StylesOfType(const CustomStyleListRequest& request, int32_t type) {
    CustomStyleMap styles;
    for (const CustomStyleSheet* sheet : {request.local, request.theme}) {
        if (!sheet) continue;
        const auto found = sheet->byType.find(type);
        // Map insertion skips keys already there, so with the local sheet visited first its style
        // wins over a theme style of the same name and numbers.
        if (found != sheet->byType.end()) styles.insert(found->second.begin(), found->second.end());
    }
    // Deletions are applied after the merge, since the theme's styles must be in the map before
    // they can be erased. A key matches by name and numbers together, so a style of the same name
    // with other numbers stays.
    if (request.local)
        for (const CustomStyleKey& gone : request.local->deleted) styles.erase(gone);
    return styles;
}

/// Appends one type's styles sorted by name; the entry of the current style
/// (when `ownType`) gives the index.
void AppendSorted(CustomStyleList& list, std::vector<CustomStyleCommand> run, const CustomStyleCommand* current,
                  const NameOrder& order) {
    // The stable sort keeps names that compare equal in their map order, which is by their
    // numbers.
    std::stable_sort(run.begin(), run.end(),
                     [&](const CustomStyleCommand& a, const CustomStyleCommand& b) { return order.Less(a.title, b.title); });
    if (current) {
        const auto at = std::find(run.begin(), run.end(), *current);
        // The index is taken before the run is appended, so the list size is the run's starting
        // place: with a header and a default entry present, the third style sorted gets 2 + 2 = 4.
        list.index = static_cast<int32_t>(list.commands.size() + static_cast<size_t>(at - run.begin()));
        list.found = true;
    }
    list.commands.insert(list.commands.end(), run.begin(), run.end());
}

} // namespace

Quarn::unistring StyleTypeDisplayName(int32_t type) {
    // Every kind lists itself first among its sub-objects.
    const OVStyle::SubObjectTypes::DisplayList names = OVStyle::SubObjectTypes::GetSubObjectDisplayStrings(type, false);
    return names.empty() ? Quarn::unistring() : names.front().second;
}

CustomStyleList BuildCustomStyleList(const CustomStyleListRequest& request) {
    CustomStyleList list;
    const NameOrder order(request.locale);
    if (!request.mixedType) {
        list.commands.push_back(Header(request.type));
        CustomStyleCommand standard = DefaultEntry(request.type, true);
        if (!request.hasNamedStyle) standard.isChecked = true, standard.isModified = request.hasLocalStyles;
        list.commands.push_back(standard);
    }
    std::vector<CustomStyleCommand> run;
    std::optional<CustomStyleCommand> current;
    size_t count = 0;
    // The map orders keys by code units of the name and then by numbers, and this order, not the
    // displayed one, decides each command number.
    for (const auto& [key, style] : StylesOfType(request, request.type)) {
        CustomStyleCommand entry;
        entry.title = key.name;
        entry.subtitle = key.name;
        entry.command = CommandOfCount(count++);
        entry.styleID = request.type;
        // The last number stands for many styles: it keeps the first one's name.
        list.commandNames.emplace(entry.command, key.name);
        // Several keys can share a name and differ in their numbers; only the first match is
        // marked, so one entry at most is checked.
        if (!current && key.name == request.currentName && request.hasNamedStyle) {
            entry.isChecked = true;
            // Local changes mark the style as modified for a single item, or for any number of
            // items when the type is the layout background or a part.
            entry.isModified = request.hasLocalStyles &&
                               (request.itemCount == 1 || request.type == OVStyle::kLayoutBackground ||
                                (request.type >= OVStyle::kFirstPart && request.type <= OVStyle::kLastPart));
            // The copy is taken after the flags are set, because AppendSorted looks for an entry
            // equal to it once sorting has moved things.
            current = entry;
        }
        run.push_back(std::move(entry));
    }
    AppendSorted(list, std::move(run), current ? &*current : nullptr, order);
    // Index 1 is the default entry, right after the header at 0. A mixed selection has neither, so
    // it is left out here.
    if (!request.mixedType && !request.hasNamedStyle) list.index = 1, list.found = true;
    return list;
}

CustomStyleList BuildAllCustomStyleList(const CustomStyleListRequest& request) {
    CustomStyleList list;
    const NameOrder order(request.locale);
    std::map<int32_t, CustomStyleMap> byType;
    // With no local sheet the map stays empty, and the list holds at most the own type's header
    // and default entry.
    if (request.local) {
        std::set<int32_t> types;
        for (const CustomStyleSheet* sheet : {request.local, request.theme})
            if (sheet)
                for (const auto& [type, styles] : sheet->byType)
                    if (!styles.empty()) types.insert(type);
        for (int32_t type : types) {
            CustomStyleMap styles = StylesOfType(request, type);
            // A type can have styles in a sheet and still end up empty once the deleted ones are
            // taken out, so it is tested again after the merge.
            if (!styles.empty()) byType.emplace(type, std::move(styles));
        }
    }
    const int32_t own = request.type;
    // A selection type without styles would get no turn in the loop below, so its header and
    // default entry are put at the top of the list.
    if (own != OVStyle::kUnknown && byType.count(own) == 0) {
        list.commands.push_back(Header(own));
        CustomStyleCommand standard = DefaultEntry(own, true);
        if (!request.hasNamedStyle) {
            standard.isChecked = true, standard.isModified = request.hasLocalStyles;
            // The size is read before the entry is pushed and so equals the place it will take,
            // here 1 after the header.
            list.index = static_cast<int32_t>(list.commands.size());
            list.found = true;
        }
        list.commands.push_back(standard);
    }
    for (const auto& [type, styles] : byType) {
        // Kinds styled only as a part of another are listed with it.
        if (type == OVStyle::kAlternateBodyPart || type == OVStyle::kTabControl || type == OVStyle::kDotControl)
            continue;
        const bool mine = type == own;
        list.commands.push_back(Header(type));
        CustomStyleCommand standard = DefaultEntry(type, mine);
        if (mine && !request.hasNamedStyle && !list.found) {
            standard.isChecked = true, standard.isModified = request.hasLocalStyles;
            list.index = static_cast<int32_t>(list.commands.size());
            list.found = true;
        }
        list.commands.push_back(standard);
        std::vector<CustomStyleCommand> run;
        std::optional<CustomStyleCommand> current;
        size_t count = 0;
        for (const auto& [key, style] : styles) {
            CustomStyleCommand entry;
            entry.title = key.name;
            entry.subtitle = key.name;
            entry.styleID = type;
            // Only styles of the selection's type get numbers and names in commandNames; numbering
            // other types too would make their commands collide with these.
            if (mine) {
                entry.command = CommandOfCount(count++);
                list.commandNames.emplace(entry.command, key.name);
                if (!current && request.hasNamedStyle && key.name == request.currentName) {
                    entry.isChecked = true;
                    entry.isModified = request.itemCount == 1 && request.hasLocalStyles;
                    current = entry;
                }
            }
            run.push_back(std::move(entry));
        }
        AppendSorted(list, std::move(run), current ? &*current : nullptr, order);
    }
    return list;
}
