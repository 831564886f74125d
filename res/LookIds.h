#pragma once

// Command ids of the program's looks (View > Application Look). The ids are stored in the
// profile as the chosen look, so their values never change.
namespace LookIds {

constexpr int kClassic = 32833;
constexpr int kFlat = 32834;
constexpr int kBlue = 32835;
constexpr int kBeige = 32836;
constexpr int kLight = 32837;
// Four ids of one look, the program's own; the menu offers it once, by kSilver.
constexpr int kSilverFirst = 32838;
constexpr int kSilver = 32839;
constexpr int kSilverThird = 32840;
constexpr int kSilverLast = 32841;
constexpr int kLavender = 32842;

constexpr int kFirst = kClassic;
constexpr int kLast = kLavender;
constexpr int kDefault = kSilver;

} // namespace LookIds
