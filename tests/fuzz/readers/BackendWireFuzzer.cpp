// Fuzz target for the backend wire reader: the first byte chooses what the exchange
// holds (a command or a message in full form), the rest is the exchange's frame (status
// byte, items, end tag) as a server would send it. Whatever reads without error and
// ends at the end tag writes back to a frame of the same size (class names come back
// in their registered capitals), which reads and writes again to the same bytes.
#include <cstddef>
#include <cstdint>

#include "base/lib/Core/backend/commands/Backend.Types.h"
#include "base/lib/Core/backend/commands/iTCPComm.h"
#include "tests/fuzz/FuzzSupport.h"

using nx_fuzz::Check;

namespace {

// Reads the frame; false when the reader refuses it.
bool Read(const TBytes& AFrame, bool AMessage, TCmdPtr& ACmd, TMsgPtr& AMsg) {
  TIntfPtr<INxTCPReader> reader(TNxWireReader::OverFrame(AFrame).get());
  try {
    reader->BeginRead();
    reader->ReadException();
    if (AMessage)
      AMsg = TMsg::DeserializeFrom(reader);
    else
      ACmd = TCmd::DeserializeFrom(reader);
    reader->ReadEndTag();
  } catch (const Exception&) {
    return false;  // refused: that is all a reader owes a bad frame
  }
  return true;
}

TBytes Write(bool AMessage, const TCmdPtr& ACmd, const TMsgPtr& AMsg) {
  TBytes written;
  TIntfPtr<INxTCPWriter> writer(new TNxWireWriter([&](const TBytes& f) { written = f; }));
  try {
    if (AMessage) {
      TMsg::SerializeTo(writer, AMsg);
      (void)AMsg->NewEnv()->Apply(u"Value");
    } else {
      TCmd::SerializeTo(writer, ACmd);
    }
    writer->Send();
  } catch (const Exception&) {
    Check(false, "what was read cannot be written again");
  }
  return written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 64 * 1024) return 0;
  const bool message = (data[0] & 1) != 0;
  const TBytes frame(data + 1, data + size);
  TCmdPtr cmd;
  TMsgPtr msg;
  if (!Read(frame, message, cmd, msg)) return 0;
  const TBytes written = Write(message, cmd, msg);
  Check(written.size() == frame.size(), "what was read writes back to a frame of another size");
  TCmdPtr cmd2;
  TMsgPtr msg2;
  Check(Read(written, message, cmd2, msg2), "what was written does not read again");
  Check(Write(message, cmd2, msg2) == written, "what was written reads and writes to other bytes");
  return 0;
}
