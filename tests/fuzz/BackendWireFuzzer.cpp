// Fuzz target for the backend wire reader: the first byte chooses what the exchange
// holds (a command or a message in full form), the rest is the exchange's frame (status
// byte, items, end tag) as a server would send it. Whatever reads without error and
// ends at the end tag writes back to the very same frame.
#include <cstddef>
#include <cstdint>

#include "base/lib/Core/Backend.Types.h"
#include "base/lib/Core/iTCPComm.h"
#include "tests/fuzz/FuzzSupport.h"

using nx_fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 64 * 1024) return 0;
  const bool message = (data[0] & 1) != 0;
  const TBytes frame(data + 1, data + size);
  TIntfPtr<INxTCPReader> reader(TNxWireReader::OverFrame(frame).get());
  TCmdPtr cmd;
  TMsgPtr msg;
  try {
    reader->BeginRead();
    reader->ReadException();
    if (message)
      msg = TMsg::DeserializeFrom(reader);
    else
      cmd = TCmd::DeserializeFrom(reader);
    reader->ReadEndTag();
  } catch (const Exception&) {
    return 0;  // refused: that is all a reader owes a bad frame
  }
  TBytes written;
  TIntfPtr<INxTCPWriter> writer(new TNxWireWriter([&](const TBytes& f) { written = f; }));
  try {
    if (message) {
      TMsg::SerializeTo(writer, msg);
      (void)msg->NewEnv()->Apply(u"Value");
    } else {
      TCmd::SerializeTo(writer, cmd);
    }
    writer->Send();
  } catch (const Exception&) {
    Check(false, "what was read cannot be written again");
  }
  Check(written == frame, "what was read writes back to other bytes");
  return 0;
}
