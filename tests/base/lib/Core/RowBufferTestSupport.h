// Test support for row buffers and the values that carry them: the items a buffer writes
// (binary blocks with their bytes in hexadecimal), the wire frame it writes and a reader
// over such a frame.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/lib/Core/backend/commands/iTCPComm.h"
#include "tests/base/lib/Core/BackendTestSupport.h"

namespace nx_row_buffer_test {

using TWrite = std::function<void(const TIntfPtr<INxTCPWriter>&)>;

// The recording writer, with the bytes of binary blocks in hexadecimal.
class THexRecordingWriter : public nx_backend_test::TRecordingWriter {
 public:
  void WriteBinary(const void* AData, Integer ACount) override {
    std::string hex;
    const auto* b = static_cast<const Byte*>(AData);
    for (Integer i = 0; i < ACount; ++i) hex += StringToUtf8(IntToHex(b[i], 2));
    fItems.push_back("binary " + std::to_string(ACount) + (ACount ? " " + hex : ""));
  }
};

inline std::vector<std::string> Record(const TWrite& AWrite) {
  auto* writer = new THexRecordingWriter;
  TIntfPtr<INxTCPWriter> w(writer);
  AWrite(w);
  return writer->fItems;
}

// The frame that AWrite writes through the wire writer (status byte and items).
inline TBytes Frame(const TWrite& AWrite) {
  TIntfPtr<TNxWireWriter> writer(new TNxWireWriter([](const TBytes&) {}));
  AWrite(TIntfPtr<INxTCPWriter>(writer.get()));
  return writer->Frame();
}

// A reader positioned at the first item of AFrame.
inline TIntfPtr<INxTCPReader> ReaderOver(const TBytes& AFrame) {
  TIntfPtr<TNxWireReader> r = TNxWireReader::OverFrame(AFrame);
  r->BeginRead();
  return TIntfPtr<INxTCPReader>(r.get());
}

// A single-row frame with its structure: one dtVarBytes field "RAW" (signature "SIG"),
// the 13 record bytes given and a block length; no block bytes follow.
inline TBytes OneBlockFieldFrame(const Byte (&ARecord)[13], Integer ABlockLength) {
  return Frame([&](const TIntfPtr<INxTCPWriter>& w) {
    w->WriteInteger(0);
    w->WriteBoolean(true);
    w->WriteInteger(1);
    w->WriteString(u"RAW");
    w->WriteInteger(dtVarBytes);
    w->WriteInteger(13);
    w->WriteInteger(0);
    w->WriteInteger(0);
    w->WriteInteger(13);
    w->WriteString(u"SIG");
    w->WriteInteger(13);
    w->WriteBinary(ARecord, 13);
    w->WriteBoolean(true);
    w->WriteInteger(ABlockLength);
  });
}

}  // namespace nx_row_buffer_test
