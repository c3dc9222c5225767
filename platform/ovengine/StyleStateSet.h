#pragma once

#include "ovengine/OVStyle.h"

namespace Quarn {

/// A style state shown over other states the object is in at the same time.
/// The low byte of the value is the state shown, and bit 8 + s marks state s
/// beneath it. Where the state shown has no style value of its own, the
/// states beneath give theirs before the normal state does (OVStyle::Find),
/// so a checked tab that takes the focus keeps its checked fill under what
/// its focus look sets. A plain state is a set with nothing beneath.
namespace StyleStateSet {

/// The state whose style is looked up first.
constexpr OVStyleState Shown(OVStyleState state) {
    return {state.value & 0xFF};
}

/// The states beneath the one shown, bit s for state s.
constexpr uint32_t Beneath(OVStyleState state) {
    return uint32_t(state.value) >> 8;
}

/// Whether the object is in `state`, shown or beneath; every object is in the
/// normal state.
constexpr bool Has(OVStyleState set, OVStyleState state) {
    if (state.value == 0 || state == Shown(set)) return true;
    return state.value > 0 && state.value < 24 && (Beneath(set) & (1u << state.value)) != 0;
}

/// `shown` over `beneath` as well as over what lies beneath it already; the
/// normal state and the state shown add nothing.
constexpr OVStyleState Over(OVStyleState shown, OVStyleState beneath) {
    const int32_t s = Shown(beneath).value;
    if (s <= 0 || s >= 24 || s == Shown(shown).value) return shown;
    return {shown.value | int32_t(1u << (8 + s))};
}

} // namespace StyleStateSet

} // namespace Quarn
