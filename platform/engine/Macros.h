/*
 * Applies a macro to each name in a list by making the preprocessor rescan its own output.
 */
#pragma once
// Preprocessor helpers for the one-line registrations (a for-each over any number of names).
#define BD_CAT_(a, b) a##b
// The extra level expands the arguments before ## pastes them.
#define BD_CAT(a, b) BD_CAT_(a, b)
#define BD_PARENS ()
#define BD_EXPAND(...) BD_EXPAND4(BD_EXPAND4(BD_EXPAND4(BD_EXPAND4(__VA_ARGS__))))
#define BD_EXPAND4(...) BD_EXPAND3(BD_EXPAND3(BD_EXPAND3(BD_EXPAND3(__VA_ARGS__))))
#define BD_EXPAND3(...) BD_EXPAND2(BD_EXPAND2(BD_EXPAND2(BD_EXPAND2(__VA_ARGS__))))
#define BD_EXPAND2(...) BD_EXPAND1(BD_EXPAND1(BD_EXPAND1(BD_EXPAND1(__VA_ARGS__))))
#define BD_EXPAND1(...) __VA_ARGS__
#define BD_FOR_EACH(macro, ...) __VA_OPT__(BD_EXPAND(BD_FOR_EACH_HELPER(macro, __VA_ARGS__)))
// A macro cannot expand inside itself, so BD_PARENS holds the next call back until a later rescan.
#define BD_FOR_EACH_HELPER(macro, a1, ...) macro(a1) __VA_OPT__(BD_FOR_EACH_AGAIN BD_PARENS(macro, __VA_ARGS__))
#define BD_FOR_EACH_AGAIN() BD_FOR_EACH_HELPER
