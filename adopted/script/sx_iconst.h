// The compile-time messages of the script engine (English, as the engine reports them).
// A message used as a prefix is followed by the quoted name or the types; the ones with
// "%s" are formatted with the name.
#pragma once

inline constexpr const char16_t* SLangNotFound = u"Language '%s' not found";
inline constexpr const char16_t* SNoCompiler = u"No script compiler is registered";
inline constexpr const char16_t* SInvalidLanguage = u"Invalid language definition";
inline constexpr const char16_t* SIdRedeclared = u"Identifier redeclared: ";
inline constexpr const char16_t* SUnknownType = u"Unknown type: ";
inline constexpr const char16_t* SIncompatibleTypes = u"Incompatible types";
inline constexpr const char16_t* SIdUndeclared = u"Undeclared identifier: ";
inline constexpr const char16_t* SClassRequired = u"Class type required";
inline constexpr const char16_t* SIndexRequired = u"Index required";
inline constexpr const char16_t* SStringError = u"Strings doesn't have properties or methods";
inline constexpr const char16_t* SClassError = u"Class %s does not have a default property";
inline constexpr const char16_t* SArrayRequired = u"Array type required";
inline constexpr const char16_t* SVarRequired = u"Variable required";
inline constexpr const char16_t* SNotEnoughParams = u"Not enough actual parameters";
inline constexpr const char16_t* STooManyParams = u"Too many actual parameters";
inline constexpr const char16_t* SLeftCantAssigned = u"Left side cannot be assigned to";
inline constexpr const char16_t* SForError = u"For loop variable must be numeric variable";
inline constexpr const char16_t* SEventError = u"Event handler must be a procedure";
inline constexpr const char16_t* SFuncVariantResult = u"Function with variant result must be assigned to local variable";
inline constexpr const char16_t* SNestedTooDeeply = u"Program nested too deeply";
