#include "platform/runtime/SecureRandom.h"

#include <sys/random.h>

#include <cerrno>

#include "platform/runtime/SysUtils.h"

void SecureRandomBytes(void* buffer, size_t size) {
  auto* p = static_cast<unsigned char*>(buffer);
  while (size > 0) {
    ssize_t got = getrandom(p, size, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      RaiseLastOSError(errno, u"getrandom");
    }
    p += got;
    size -= static_cast<size_t>(got);
  }
}

void SecureRandomValues(uint8_t* buffer, size_t count, unsigned ARange) {
  NX_ASSERT(ARange >= 1 && ARange <= 256, u"SecureRandomValues: range must be 1 to 256");
  // Bytes at or above the largest multiple of the range are drawn again, so every
  // value is equally likely.
  const unsigned limit = 256 - 256 % ARange;
  uint8_t pool[256];
  size_t filled = 0;
  while (filled < count) {
    SecureRandomBytes(pool, sizeof pool);
    for (size_t i = 0; i < sizeof pool && filled < count; ++i)
      if (pool[i] < limit) buffer[filled++] = static_cast<uint8_t>(pool[i] % ARange);
  }
}
