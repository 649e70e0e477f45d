/*
 * Opens, creates, writes and resizes real files through a file stream and checks the errors it
 * raises. Failure tests compare the whole message, including the absolute path and the system's
 * reason. The other tests reopen one file in different modes, closing each stream by scope before
 * the next opens.
 */
#include "nx/zud/streams/NxFileStream.h"

#include "tests/nx/zud/TestStreams.h"
#include "tests/support/ExceptionMessage.h"

#include <gtest/gtest.h>

#include <unistd.h>

using nx_test::Pattern;

namespace {

// E must be the exception the constructor raises; the mode alone decides whether the failure is
// reported as an open or a create error.
template <class E>
String MessageOf(const String& name, Cardinal mode) {
  return nx_test::MessageOf<E>([&] { TNxFileStream s(name, mode); });
}

TEST(NxFileStream, OpenAndCreateFailuresNameTheAbsolutePath) {
  nx_test::TTempFolder dir;
  String missing = dir.Path() + u"missing.txt";
  EXPECT_EQ(MessageOf<EFOpenError>(missing, fmOpenRead),
            u"Cannot open file \"" + missing + u"\". No such file or directory");
  // Exactly fmCreate creates; with sharing flags it is an open mode.
  EXPECT_EQ(MessageOf<EFOpenError>(missing, fmCreate | fmShareDenyWrite),
            u"Cannot open file \"" + missing + u"\". No such file or directory");
  String inMissingFolder = dir.Path() + u"no/such/x.txt";
  EXPECT_EQ(MessageOf<EFCreateError>(inMissingFolder, fmCreate),
            u"Cannot create file \"" + inMissingFolder + u"\". No such file or directory");
  // Opening a folder must fail too. Only the first 17 characters are compared, leaving the path
  // and reason open.
  EXPECT_EQ(MessageOf<EFOpenError>(dir.Path(), fmOpenRead).substr(0, 17), u"Cannot open file ");
}

TEST(NxFileStream, RelativeNamesAreReportedAbsolute) {
  nx_test::TTempFolder dir;
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(dir.Native().c_str()), 0);
  // The folder "sub" does not exist, so ".." has to be resolved in the text of the name, not by
  // the file system.
  String message = MessageOf<EFOpenError>(u"sub/../gone.txt", fmOpenReadWrite);
  // The old working directory is restored before the message is checked, so a failed check cannot
  // leave later tests inside the temporary folder.
  ASSERT_EQ(chdir(old), 0);
  EXPECT_NE(message.find(u"\"" + ExpandFileName(dir.Path()) + u"gone.txt\""), String::npos) << StringToUtf8(message);
}

TEST(NxFileStream, WritesAndReadsBack) {
  nx_test::TTempFolder dir;
  String name = dir.Path() + u"data.bin";
  TBytes data = Pattern(100000);
  {
    TNxFileStream s(name, fmCreate);
    s.WriteBuffer(data.data(), NativeInt(data.size()));
    EXPECT_EQ(s.Size(), 100000);
  }
  {
    TNxFileStream s(name, fmOpenReadWrite);
    s.SetSize(10);
    // The position was 0, so SetSize also moves it to the new end.
    EXPECT_EQ(s.Position(), 10);
  }
  TNxFileStream s(name, fmOpenRead | fmShareDenyWrite);
  TBytes back(10);
  s.ReadBuffer(back.data(), 10);
  EXPECT_EQ(back, TBytes(data.begin(), data.begin() + 10));
  EXPECT_THROW(s.ReadBuffer(back.data(), 1), EReadError);
  EXPECT_THROW(s.WriteBuffer(back.data(), 1), EWriteError);  // opened for reading
}

TEST(NxFileStream, AShortWriteRaises) {
  // Linux refuses every write to /dev/full for lack of space. Write reports this as a count of 0,
  // while WriteBuffer turns the same result into an exception.
  TNxFileStream s(u"/dev/full", fmOpenWrite);
  TBytes data = Pattern(10);
  EXPECT_EQ(s.Write(data.data(), 10), 0);
  EXPECT_THROW(s.WriteBuffer(data.data(), 10), EWriteError);
}

}  // namespace
