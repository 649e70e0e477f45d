// The backend's wire writer as far as the optional values need it, and the wire form
// of an optional value: a Boolean (true when a value follows), then the value written
// by the caller's item writer. The backend's full writer extends INxTCPWriter.
#pragma once

#include "nx/zud/Core.Types.h"

class INxTCPWriter : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{B32AA3FE-73CF-4403-9FD0-FFDACD4045CE}");
  virtual void WriteBoolean(bool AValue) = 0;
};

template <class T>
void WriteMaybe(const TIntfPtr<INxTCPWriter>& AWriter, const TMaybe<T>& AValue,
                const TProcRef<TIntfPtr<INxTCPWriter>, T>& AItemWriter) {
  AValue.Match(
      [&](const T& v) {
        AWriter->WriteBoolean(true);
        AItemWriter(AWriter, v);
      },
      [&] { AWriter->WriteBoolean(false); });
}

// Reads what WriteMaybe wrote: AReader->ReadBoolean(), then, when true, the value
// from AItemReader(AReader).
template <class T, class TReader, class F>
TMaybe<T> ReadMaybe(const TReader& AReader, F&& AItemReader) {
  if (AReader->ReadBoolean()) return Maybe::Just<T>(AItemReader(AReader));
  return Maybe::Nothing<T>();
}
