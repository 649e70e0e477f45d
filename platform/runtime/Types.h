// Basic types of the framework: the UTF-16 string, byte strings, byte arrays and the
// fixed-size integer names the framework's interfaces are written in.
#pragma once

#include <cstdint>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

using String = std::u16string;            // the framework's string: UTF-16
using StringView = std::u16string_view;
using RawByteString = std::string;        // bytes in some code page
using AnsiString = std::string;           // bytes in the default code page (1250 in this build)
using UTF8String = std::string;           // bytes in UTF-8
using TBytes = std::vector<uint8_t>;

using Integer = int32_t;
using Cardinal = uint32_t;
using Int64 = int64_t;
using UInt64 = uint64_t;
using NativeInt = intptr_t;
using NativeUInt = uintptr_t;
using Word = uint16_t;
using Byte = uint8_t;
using SmallInt = int16_t;
using ShortInt = int8_t;
using LongWord = uint32_t;
using WideChar = char16_t;
using TDateTime = double;                 // days since 30 December 1899
using TDate = double;
using TTime = double;
using HRESULT = int32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);

// How a text lies in its box: at the left, at the right or in the middle.
enum TAlignment : uint8_t { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };
