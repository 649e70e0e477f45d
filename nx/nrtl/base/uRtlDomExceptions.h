// The DOM exception classes of the XML engine. The class is the error code; the
// message is a fixed English text given where the exception is raised.
#pragma once

#include "platform/runtime/SysUtils.h"

NX_DECLARE_EXCEPTION(EDomException, Exception);
NX_DECLARE_EXCEPTION(EIndex_Size_Err, EDomException);
NX_DECLARE_EXCEPTION(EHierarchy_Request_Err, EDomException);
NX_DECLARE_EXCEPTION(EWrong_Document_Err, EDomException);
NX_DECLARE_EXCEPTION(EInvalid_Character_Err, EDomException);
NX_DECLARE_EXCEPTION(ENo_Modification_Allowed_Err, EDomException);
NX_DECLARE_EXCEPTION(ENot_Found_Err, EDomException);
NX_DECLARE_EXCEPTION(ENot_Supported_Err, EDomException);
NX_DECLARE_EXCEPTION(EInuse_Err, EDomException);
NX_DECLARE_EXCEPTION(EInvalid_State_Err, EDomException);
NX_DECLARE_EXCEPTION(ENamespace_Err, EDomException);
NX_DECLARE_EXCEPTION(EWrong_DOM_Implementation_Err, EDomException);
NX_DECLARE_EXCEPTION(EParserException, EDomException);
NX_DECLARE_EXCEPTION(EXPath_Exception, EDomException);
NX_DECLARE_EXCEPTION(EXPath_Invalid_Expression_Err, EXPath_Exception);
NX_DECLARE_EXCEPTION(EXPath_Invalid_Function_Call_Err, EXPath_Exception);
NX_DECLARE_EXCEPTION(EXPath_Type_Err, EXPath_Exception);

// Texts that several units of the engine raise their exceptions with.
namespace nx_dom_texts {
inline constexpr const char16_t* kNotSupported = u"Not supported error.";
inline constexpr const char16_t* kInvalidCharacter = u"Invalid character error.";
}  // namespace nx_dom_texts

[[noreturn]] inline void RaiseParserError() { throw EParserException(u"Parser error."); }
