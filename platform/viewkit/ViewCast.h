#pragma once

#include "viewkit/IView.h"

#include <climits>
#include <concepts>
#include <cstddef>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>

/// dynamic_cast from a view, for the walks up the view tree that ask the same
/// question of the same few view classes thousands of times a screen. Whether
/// and where a view holds the wanted class depends on the view's dynamic class
/// alone (views use no virtual inheritance, and a class under construction
/// answers for itself), so the real cast runs once per class and its offset is
/// kept: a failed cast, the usual answer on a walk, then costs a table look-up
/// instead of a walk of the class hierarchy comparing type names.
template <typename To, typename From> To* ViewCast(From* view) {
    static_assert(std::derived_from<std::remove_const_t<From>, IView>, "a cast from a view");
    static_assert(std::is_const_v<To> || !std::is_const_v<From>, "a cast keeps const");
    if (!view) return nullptr;
    constexpr std::ptrdiff_t kNotThere = PTRDIFF_MIN;
    using Byte = std::conditional_t<std::is_const_v<From>, const char, char>;
    // Each thread asks of its own views.
    thread_local std::unordered_map<const std::type_info*, std::ptrdiff_t> offsets;
    const std::type_info* type = &typeid(*view);
    auto known = offsets.find(type);
    if (known == offsets.end()) {
        To* cast = dynamic_cast<To*>(view);
        const std::ptrdiff_t offset =
            cast ? reinterpret_cast<const char*>(cast) - reinterpret_cast<const char*>(view) : kNotThere;
        known = offsets.emplace(type, offset).first;
    }
    if (known->second == kNotThere) return nullptr;
    return reinterpret_cast<To*>(reinterpret_cast<Byte*>(view) + known->second);
}
