// Bit operators for the 32-bit option words of the image-decoding code.
//
// Each option word is a scoped enumeration (so that equal names such as Widen16Bit can live in
// several words) that opts in by specialising IsImageFlagWord. The operators keep the type, so a
// combination of flags is still a value of the word; FlagBits gives the raw 32-bit value.
#pragma once

#include <cstdint>
#include <type_traits>

template <class E>
struct IsImageFlagWord : std::false_type {};

template <class E>
concept ImageFlagWord = IsImageFlagWord<E>::value;

template <ImageFlagWord E>
constexpr uint32_t FlagBits(E value) { return static_cast<uint32_t>(value); }

template <ImageFlagWord E>
constexpr E operator|(E a, E b) { return static_cast<E>(FlagBits(a) | FlagBits(b)); }

template <ImageFlagWord E>
constexpr E operator&(E a, E b) { return static_cast<E>(FlagBits(a) & FlagBits(b)); }

template <ImageFlagWord E>
constexpr E operator~(E a) { return static_cast<E>(~FlagBits(a)); }

template <ImageFlagWord E>
constexpr E& operator|=(E& a, E b) { return a = a | b; }

template <ImageFlagWord E>
constexpr E& operator&=(E& a, E b) { return a = a & b; }

// True when any bit of `flag` is set in `value`.
template <ImageFlagWord E>
constexpr bool HasFlag(E value, E flag) { return (FlagBits(value) & FlagBits(flag)) != 0; }
