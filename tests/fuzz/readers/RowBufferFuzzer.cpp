// Fuzz target for the row-buffer wire reader (NetLoad) and the action items and results
// that carry row buffers. The first byte chooses the receiver (a single-row, input,
// multi-row, by-name multi-row or batch buffer, an action item or an action result), the
// rest is the exchange's frame (status byte, items, end tag). Each buffer already holds a
// structure with the signature "FUZZSIG", so streams without a structure load too.
// Whatever loads is read through every accessor, written with its structure, and must
// read back and write again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "base/lib/Core/backend/commands/Backend.EntityTypes.h"
#include "base/lib/Core/backend/commands/iTCPComm.h"
#include "base/lib/Core/backend/commands/uRowBuffer.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/fuzz/FuzzSupport.h"

using nx_fuzz::Check;

namespace {

using TWrite = std::function<void(const TIntfPtr<INxTCPWriter>&)>;
using TRead = std::function<void(const TIntfPtr<INxTCPReader>&)>;

// False when the frame is refused; ALoaded tells whether ARead itself went through.
bool ReadFrame(const TBytes& AFrame, const TRead& ARead, bool* ALoaded = nullptr) {
  TIntfPtr<INxTCPReader> reader(TNxWireReader::OverFrame(AFrame).get());
  try {
    reader->BeginRead();
    reader->ReadException();
    ARead(reader);
    if (ALoaded) *ALoaded = true;
    reader->ReadEndTag();
  } catch (const Exception&) {
    return false;  // refused
  }
  return true;
}

TBytes WriteFrame(const TWrite& AWrite) {
  TBytes sent;
  TIntfPtr<INxTCPWriter> writer(new TNxWireWriter([&sent](const TBytes& f) { sent = f; }));
  try {
    AWrite(writer);
    writer->Send();
  } catch (const Exception&) {
    Check(false, "what was read cannot be written again");
  }
  return sent;
}

void Prepare(TNxCustomRowBuffer& ABuffer, bool ABatch) {
  TNxRowBufferStructure* s = ABuffer.Structure();
  s->UpdateHack = true;
  s->BeginUpdate();
  s->AddNewField()->Init(u"ID", dtString, ABatch ? 4 : 10);
  s->AddNewField()->Init(u"QTY", dtInteger, 0);
  s->AddNewField()->Init(u"RAW", dtVarBytes, 0);
  s->CalculateRecordSize();
  s->EndUpdate();
  s->UpdateHack = false;
  s->SetStructureCheckSum(u"FUZZSIG");
}

// Every accessor that fits a field's kind, on the current record.
void Touch(TNxCustomRowBuffer& ABuffer) {
  for (Integer i = 0; i < ABuffer.Structure()->FieldCount(); ++i) {
    try {
      (void)ABuffer.GetDataAsStringN(i);
    } catch (const Exception&) {
    }
    try {
      (void)ABuffer.GetFloatDataN(i);
      (void)ABuffer.GetIntDataN(i);
    } catch (const Exception&) {
    }
    try {
      (void)ABuffer.GetBlobDataN(i);
    } catch (const Exception&) {
    }
    try {
      (void)ABuffer.GetAllocatedSize(i);
    } catch (const Exception&) {
    }
  }
  (void)ABuffer.GetDataSize();
}

template <class T>
void RoundTrip(const TBytes& AFrame, bool ABatch) {
  TOwnedPtr<T> buffer = NxCreateOwned<T>();
  Prepare(*buffer, ABatch);
  bool loaded = false;
  if (!ReadFrame(AFrame, [&](const TIntfPtr<INxTCPReader>& r) { buffer->NetLoad(r); }, &loaded)) {
    Check(loaded || buffer->Structure()->GetStructureCheckSum() == u"FUZZSIG", "a refused load changed the buffer");
    return;
  }
  auto* multi = dynamic_cast<TNxMultiRowsBuffer*>(buffer.get());
  if (multi)
    multi->Each([](TNxCustomRowBuffer* b) { Touch(*b); });
  else if (buffer->Structure()->FieldCount() > 0)
    Touch(*buffer);
  const TBytes written = WriteFrame([&](const TIntfPtr<INxTCPWriter>& w) { buffer->NetSaveS(w); });
  TOwnedPtr<T> again = NxCreateOwned<T>();
  Check(ReadFrame(written, [&](const TIntfPtr<INxTCPReader>& r) { again->NetLoad(r); }),
        "what was written does not read again");
  Check(WriteFrame([&](const TIntfPtr<INxTCPWriter>& w) { again->NetSaveS(w); }) == written,
        "what was written reads and writes to other bytes");
}

template <class T>
void RoundTripRecord(const TBytes& AFrame) {
  T value;
  if (!ReadFrame(AFrame, [&](const TIntfPtr<INxTCPReader>& r) { value.Deserialize(r); })) return;
  const TBytes written = WriteFrame([&](const TIntfPtr<INxTCPWriter>& w) { value.Serialize(w); });
  T again;
  Check(ReadFrame(written, [&](const TIntfPtr<INxTCPReader>& r) { again.Deserialize(r); }),
        "what was written does not read again");
  Check(WriteFrame([&](const TIntfPtr<INxTCPWriter>& w) { again.Serialize(w); }) == written,
        "what was written reads and writes to other bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 64 * 1024) return 0;
  const TBytes frame(data + 1, data + size);
  switch (data[0] % 7) {
    case 0:
      RoundTrip<TNxRowBuffer>(frame, false);
      break;
    case 1:
      RoundTrip<TNxInputRowBuffer>(frame, false);
      break;
    case 2:
      RoundTrip<TNxMultiRowsBuffer>(frame, false);
      break;
    case 3:
      RoundTrip<TNxParamMultiRowsBuffer>(frame, false);
      break;
    case 4:
      RoundTrip<TNxBatchRowsBuffer>(frame, true);
      break;
    case 5:
      RoundTripRecord<TActionItem>(frame);
      break;
    default:
      RoundTripRecord<TActionResult>(frame);
      break;
  }
  return 0;
}
