// The host program run as an integrator runs it every night, nobody watching: exports of
// several hosts racing into one folder, failures told by the exit code and the result keys,
// files written whole or kept as they were, statements and archives that are cut, hostile or
// in the way, and nothing waiting for a person.
#include <gtest/gtest.h>

#include "platform/runtime/SysUtils.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RawZip.h"
#include "tests/support/TempFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nx_test::ReadFile;

const fs::path kExamples = NX_EXAMPLES_DIR;

struct THostResult {
  int ExitCode = -1;
  std::string Output;  // standard output and error
};

// Runs vurhost with the arguments (no shell between); with AShell the arguments follow a
// shell's words that set the run up first (limits, standard input), then exec the host.
THostResult Host(const std::vector<std::string>& AArgs, const std::string& AShell = std::string()) {
  std::vector<std::string> args;
  if (!AShell.empty()) args = {"bash", "-c", AShell + "; exec \"$0\" \"$@\""};
  args.push_back(NX_VURHOST_PATH);
  args.insert(args.end(), AArgs.begin(), AArgs.end());
  nx_test::TChildProcess host(args, std::string(), {"DISPLAY="}, true);
  THostResult r;
  if (!host.Wait(60000)) {
    r.Output = "the host did not end: " + host.Output();
    return r;
  }
  r.ExitCode = host.ExitCode();
  r.Output = nx_test::WithoutLeakCheckReport(host.Output());
  return r;
}

// The plain files of the folder by name, with their content.
std::map<std::string, std::string> FilesIn(const fs::path& AFolder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(AFolder))
    if (e.is_regular_file()) files[e.path().filename().string()] = ReadFile(e.path());
  return files;
}

// The statement document as UTF-8 text.
std::string DocumentText(const fs::path& AFile) {
  const std::string bytes = ReadFile(AFile);
  return StringToUtf8(String(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2));
}

size_t Occurrences(const std::string& AText, const std::string& APart) {
  size_t n = 0;
  for (size_t at = AText.find(APart); at != std::string::npos; at = AText.find(APart, at + 1)) ++n;
  return n;
}

std::vector<std::string> Lines(const std::string& AText) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < AText.size();) {
    const size_t end = AText.find("\r\n", start);
    lines.push_back(AText.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  return lines;
}

// ---------------------------------------------------------------------------
// Payment orders

// An order of AHost's own: ALocal local payments whose variable symbols and AForeign
// foreign payments whose beneficiaries name the host and the row.
std::string OrderOf(int AHost, int ALocal, int AForeign) {
  std::string rows;
  for (int r = 0; r < ALocal; ++r)
    rows += "<Row><Amount>" + std::to_string(100 + r) + ".25</Amount><CurrencyCode>EUR</CurrencyCode><VarSymbol>" +
            std::to_string(AHost * 1000 + r) +
            "</VarSymbol><TargetBankAccount>1234567890/0200</TargetBankAccount><PaymentType>1</PaymentType></Row>";
  for (int r = 0; r < AForeign; ++r)
    rows += "<Row><Amount>9.5</Amount><CurrencyCode>USD</CurrencyCode><CountryCode>DE</CountryCode>"
            "<TargetBankAccount>DE89370400440532013000</TargetBankAccount><TargetCompany><Name>HOST " +
            std::to_string(AHost) + " ROW " + std::to_string(r) + "</Name></TargetCompany><PaymentType>2</PaymentType></Row>";
  return "<PaymentOrder><DocDate>20240305</DocDate><DueDate>20240307</DueDate><LocalCurrencyCode>EUR</LocalCurrencyCode>"
         "<BankAccount><BankAccount>2000145399/9630</BankAccount></BankAccount><Rows>" +
         rows + "</Rows></PaymentOrder>";
}

std::vector<std::string> ExportArgs(const fs::path& AFolder, const std::string& AOrder) {
  return {"--set", "ExportPath=" + AFolder.string(), "--set", "CustomerNumber=12", "--set", "ExportFileExt=DEX",
          "send-payment", AOrder};
}

// Hosts started at once, each with its export into the same folder: every file each host
// writes arrives whole under a name of its own, and every payment is in exactly one file.
TEST(UnattendedRun, ExportsRacingIntoOneFolderLoseNoFileAndNoPayment) {
  nx_test::TTempFolder temp("unattended_race");
  constexpr int kHosts = 8, kRounds = 3, kLocal = 3, kForeign = 2;
  // The files of the example order, as one host alone writes them.
  fs::create_directories(temp.Root() / "alone");
  ASSERT_EQ(0, Host(ExportArgs(temp.Root() / "alone", (kExamples / "payment-order.xml").string())).ExitCode);
  const std::string local = ReadFile(temp.Root() / "alone" / "05030012.DEX");
  const std::string foreign = ReadFile(temp.Root() / "alone" / "05030012_01.DEX");
  ASSERT_FALSE(local.empty());
  ASSERT_FALSE(foreign.empty());
  for (int h = 0; h < kHosts; ++h) temp.Write("order" + std::to_string(h) + ".xml", OrderOf(h, kLocal, kForeign));

  for (bool sameOrder : {true, false}) {
    SCOPED_TRACE(sameOrder ? "every host sends the example order" : "every host sends an order of its own");
    for (int round = 0; round < kRounds; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      const fs::path folder = temp.Root() / (std::string(sameOrder ? "same" : "own") + std::to_string(round));
      fs::create_directories(folder);
      std::vector<std::unique_ptr<nx_test::TChildProcess>> hosts;
      for (int h = 0; h < kHosts; ++h) {
        std::vector<std::string> args{NX_VURHOST_PATH};
        for (const std::string& a : ExportArgs(folder, sameOrder ? (kExamples / "payment-order.xml").string()
                                                                 : temp.File("order" + std::to_string(h) + ".xml")))
          args.push_back(a);
        hosts.push_back(std::make_unique<nx_test::TChildProcess>(args, std::string(), std::vector<std::string>{}, true));
      }
      for (auto& host : hosts) {
        ASSERT_TRUE(host->Wait(60000)) << host->Output();
        EXPECT_EQ(0, host->ExitCode()) << host->Output();
      }
      const auto files = FilesIn(folder);
      EXPECT_EQ(size_t(2 * kHosts), files.size());
      if (sameOrder) {
        size_t locals = 0, foreigns = 0;
        for (const auto& [name, bytes] : files) {
          locals += bytes == local;
          foreigns += bytes == foreign;
          EXPECT_TRUE(bytes == local || bytes == foreign) << name << " is no whole export file";
        }
        EXPECT_EQ(size_t(kHosts), locals);
        EXPECT_EQ(size_t(kHosts), foreigns);
        continue;
      }
      // Each payment by its own mark: the variable symbol of a local line, the beneficiary
      // of a foreign one.
      std::multiset<std::string> payments;
      for (const auto& [name, bytes] : files)
        for (const std::string& line : Lines(bytes)) {
          if (line.empty()) continue;
          if (line.compare(0, 3, "INT") == 0)
            payments.insert(line.substr(3 + 6 + 8 + 4 * 35, 35));
          else
            payments.insert(line.substr(59, 10));
        }
      std::multiset<std::string> expected;
      for (int h = 0; h < kHosts; ++h) {
        for (int r = 0; r < kLocal; ++r) {
          const std::string symbol = std::to_string(h * 1000 + r);
          expected.insert(std::string(10 - symbol.size(), '0') + symbol);
        }
        for (int r = 0; r < kForeign; ++r) {
          const std::string name = "HOST " + std::to_string(h) + " ROW " + std::to_string(r);
          expected.insert(name + std::string(35 - name.size(), ' '));
        }
      }
      EXPECT_EQ(expected, payments);
    }
  }
}

// An export writes all its files or none. A folder standing at the first name does not stop
// it (the files take the next names); a foreign file that cannot be written (a file size limit
// stands in for a full disk) leaves no local file either, and the host says the export failed.
TEST(UnattendedRun, AnExportWritesAllItsFilesOrNone) {
  nx_test::TTempFolder temp("unattended_all_or_none");
  temp.Write("order.xml", OrderOf(1, 1, 12));
  struct TCase {
    const char* what;
    std::string shell;  // how the run is set up
    bool folderAtFirstName;
    int exitCode;
    std::set<std::string> files;  // the export files written
    const char* message;          // in the output
  } cases[] = {
      {"a folder at the first name", "", true, 0, {"05030012_01.DEX", "05030012_02.DEX"}, "Bol vytvorený súbor"},
      {"the foreign file too large to write", "trap '' XFSZ; ulimit -f 2", false, 1, {},
       "Pri vytváraní súboru platobného príkazu došlo k chybe: "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = temp.Root() / c.what;
    fs::create_directories(folder);
    if (c.folderAtFirstName) fs::create_directories(folder / "05030012.DEX");
    const THostResult r = Host(ExportArgs(folder, temp.File("order.xml")), c.shell);
    EXPECT_EQ(c.exitCode, r.ExitCode) << r.Output;
    EXPECT_NE(std::string::npos, r.Output.find(c.message)) << r.Output;
    std::set<std::string> files;
    for (const auto& [name, bytes] : FilesIn(folder)) files.insert(name);
    EXPECT_EQ(c.files, files);
    if (c.exitCode != 0) EXPECT_NE(std::string::npos, r.Output.find("Result_State: N")) << r.Output;
  }
}

// A run that nobody attends never waits on the console: with its standard input a pipe that
// stays open (no terminal), the console's file choice of the visual mode without a display
// is answered at once as cancelled.
TEST(UnattendedRun, ARunWithoutATerminalNeverWaitsOnTheConsole) {
  nx_test::TTempFolder temp("unattended_console");
  temp.Write("import/a.abo", "x");
  temp.Write("import/b.abo", "y");
  ASSERT_EQ(0, ::mkfifo(temp.File("input").c_str(), 0600));
  // The pipe is opened for reading and writing: it never reaches its end.
  const THostResult r = Host({"--extra", "RunVisual=A", "--set", "ImportPath=" + temp.File("import"), "--set",
                              "ImportFileExt=abo", "receive-statement"},
                             "exec 0<>" + temp.File("input"));
  EXPECT_EQ(1, r.ExitCode) << r.Output;
  EXPECT_NE(std::string::npos, r.Output.find("Vyberte súbor výpisu.")) << r.Output;
  EXPECT_NE(std::string::npos, r.Output.find("(no terminal to answer at)")) << r.Output;
}

// ---------------------------------------------------------------------------
// Exit codes, result keys and messages

std::string AboItem(const std::string& AAmount, char APosting, const std::string& ADate = "150524") {
  std::string line = "075" + std::string(125, ' ');
  line.replace(3, 16, "0000002000145399");
  line.replace(19, 16, "0000001234567890");
  line.replace(48, 12, AAmount);
  line[60] = APosting;
  line.replace(61, 10, "0000001234");
  line.replace(122, 6, ADate);
  return line;
}

// The host's exit code says failure whenever the driver reports one ("Result_State" "N"),
// also where the driver's result counts the operation as done (a statement whose bad line
// stops it, the rows before it delivered); a result key that an earlier run left in the
// properties handed in is not this run's.
TEST(UnattendedRun, TheExitCodeSaysFailureWheneverTheDriverReportsOne) {
  nx_test::TTempFolder temp("unattended_exit");
  const std::string good = AboItem("000000250000", '2');
  temp.Write("import/bad.abo", good + "\r\n" + good + "\r\n" + AboItem("000000000100", '9') + "\r\n" + good + "\r\n");
  temp.Write("import/good.abo", good + "\r\n");
  const THostResult bad = Host({"--save-props", temp.File("failed.props"), "--extra", "ImportFile=" + temp.File("import/bad.abo"),
                                "receive-statement", "-o", temp.File("bad.xml")});
  EXPECT_EQ(1, bad.ExitCode) << bad.Output;
  EXPECT_NE(std::string::npos, bad.Output.find("Result_State: N")) << bad.Output;
  EXPECT_NE(std::string::npos, bad.Output.find("Riadok 3, stĺpec 61: Chybný kód účtovania")) << bad.Output;
  // The rows before the bad line are delivered, and nothing of it.
  EXPECT_EQ(2u, Occurrences(DocumentText(temp.Root() / "bad.xml"), "<Row>"));

  const THostResult again = Host({"--props", temp.File("failed.props"), "--extra", "ImportFile=" + temp.File("import/good.abo"),
                                  "receive-statement", "-o", temp.File("good.xml")});
  EXPECT_EQ(0, again.ExitCode) << again.Output;
  EXPECT_EQ(1u, Occurrences(DocumentText(temp.Root() / "good.xml"), "<Row>"));
}

// Failures are told, with their reason, never as something they are not: an order without
// payments, an import without a file, a folder that cannot be looked at (a loop of links, a
// name too long) is no missing folder, and a pipe or an oversized file is refused before it
// is read.
TEST(UnattendedRun, FailuresAreToldWithTheirReason) {
  nx_test::TTempFolder temp("unattended_messages");
  temp.Write("empty.xml", "<PaymentOrder><DocDate>20240305</DocDate><Rows></Rows></PaymentOrder>");
  fs::create_directories(temp.Root() / "export");
  fs::create_directory_symlink(temp.Root() / "loop", temp.Root() / "loop");
  const std::string longFolder = temp.File(std::string(4200, 'x'));
  ASSERT_EQ(0, ::mkfifo(temp.File("pipe.abo").c_str(), 0600));
  {
    // A file beyond any statement, made sparse: it takes no room.
    std::ofstream(temp.File("huge.abo")).close();
    fs::resize_file(temp.Root() / "huge.abo", (uintmax_t(512) << 20) + 1);
  }
  struct TCase {
    const char* what;
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {"an order without payments",
       {"--set", "ExportPath=" + temp.File("export"), "send-payment", temp.File("empty.xml")},
       "Platobný príkaz neobsahuje žiadnu platbu."},
      {"an import without a file", {"--set", "ImportPath=" + temp.File("export"), "receive-statement"},
       "Nie je zadaný súbor výpisu na import (ImportFile)."},
      {"a zipped import without a file",
       {"--set", "ImportPath=" + temp.File("export"), "--set-bool", "NxVURStatementZipped=true", "receive-statement"},
       "Nie je zadaný súbor archívu s výpismi na import (ImportFile)."},
      {"an import folder in a loop of links",
       {"--extra", "ImportFile=" + temp.File("loop/x.abo"), "receive-statement"},
       "Adresár " + temp.File("loop") + "/ nie je prístupný ("},
      {"an import file of a name too long",
       {"--set", "ImportPath=" + temp.File("export"), "--extra", "ImportPath=" + temp.File("export"), "--extra",
        "ImportFile=" + longFolder + "/x.abo", "receive-statement"},
       "Súbor " + longFolder + "/x.abo nie je prístupný (File name too long)."},
      {"a pipe for a statement", {"--extra", "ImportFile=" + temp.File("pipe.abo"), "receive-statement"},
       temp.File("pipe.abo") + " nie je súbor s dátami, výpis z neho nie je možné čítať."},
      {"a statement beyond any statement's size", {"--extra", "ImportFile=" + temp.File("huge.abo"), "receive-statement"},
       "Súbor " + temp.File("huge.abo") + " má 536870913 bajtov, viac ako môže mať súbor výpisu (536870912 bajtov)."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const THostResult r = Host(c.args);
    EXPECT_EQ(1, r.ExitCode) << r.Output;
    EXPECT_NE(std::string::npos, r.Output.find("Result_State: N")) << r.Output;
    EXPECT_NE(std::string::npos, r.Output.find(c.message)) << r.Output;
    EXPECT_EQ(std::string::npos, r.Output.find("neexistuje")) << r.Output;
  }
}

// The host's own files (-o, --save-props) are written beside and put in place: a write that
// fails (a file size limit stands in for a full disk) leaves the earlier file as it was and
// says why.
TEST(UnattendedRun, TheHostsFilesAreReplacedWholeOrKept) {
  nx_test::TTempFolder temp("unattended_host_files");
  fs::copy_file(kExamples / "statement.abo", temp.Root() / "statement.abo");
  const std::string earlierDocument(300, 'd'), earlierProps(300, 'p');
  temp.Write("statement.xml", earlierDocument);
  temp.Write("after.props", earlierProps);
  struct TCase {
    const char* what;
    std::vector<std::string> args;
    std::string file, earlier;
  } cases[] = {
      {"the statement document",
       {"--extra", "ImportFile=" + temp.File("statement.abo"), "receive-statement", "-o", temp.File("statement.xml")},
       "statement.xml", earlierDocument},
      {"the properties",
       {"--set", "CompanyNote=" + std::string(3000, 'n'), "--save-props", temp.File("after.props"), "edit-properties"},
       "after.props", earlierProps},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const THostResult r = Host(c.args, "trap '' XFSZ; ulimit -f 1");
    EXPECT_EQ(1, r.ExitCode) << r.Output;
    EXPECT_NE(std::string::npos, r.Output.find("vurhost: cannot write " + temp.File(c.file) + ": ")) << r.Output;
    EXPECT_NE(std::string::npos, r.Output.find("File too large")) << r.Output;
    EXPECT_EQ(c.earlier, ReadFile(temp.Root() / c.file));
    for (const auto& [name, bytes] : FilesIn(temp.Root())) EXPECT_NE('.', name[0]) << "left behind: " << name;
  }
}

// What an export killed on its way left in the export folder (its temporary files: a dot, an
// export file's name and six characters; its scratch files) goes with the next export, once
// nothing has written to it for a minute and no live export holds it; other files stay.
TEST(UnattendedRun, AnExportRemovesWhatAKilledExportLeftBehind) {
  nx_test::TTempFolder temp("unattended_stale");
  const fs::path folder = temp.Root() / "export";
  const std::string stale[] = {".05030012.DEX.Ab12Cd", ".31120012_07.DEX.zZ9y8X", ".scratch.Qw3rTy"};
  const std::string kept[] = {".05030012.DEX.Fresh1", ".05030012.DEX.Held01", ".05030099.DEX.Ab12Cd",
                              ".05030012.TXT.Ab12Cd", ".notes.Ab12Cd",        "05030012.DEX.Ab12Cd.bak"};
  for (const std::string& name : stale) temp.Write("export/" + name, "left by a killed export");
  for (const std::string& name : kept) temp.Write("export/" + name, "another's");
  const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const std::string& name : stale) fs::last_write_time(folder / name, hourAgo);
  for (const std::string& name : kept)
    if (name != ".05030012.DEX.Fresh1") fs::last_write_time(folder / name, hourAgo);
  // A live export's file: held by its lock.
  const int held = ::open((folder / ".05030012.DEX.Held01").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(0, ::flock(held, LOCK_EX));

  const THostResult r = Host(ExportArgs(folder, (kExamples / "payment-order.xml").string()));
  ::close(held);
  EXPECT_EQ(0, r.ExitCode) << r.Output;
  for (const std::string& name : stale) EXPECT_FALSE(fs::exists(folder / name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(folder / name)) << name;
  EXPECT_TRUE(fs::exists(folder / "05030012.DEX"));
  EXPECT_TRUE(fs::exists(folder / "05030012_01.DEX"));
}

// ---------------------------------------------------------------------------
// Statements

// A statement line cut short, where the bank's program had not finished writing it, or a line
// that cannot be read, fails the import with its line number (and the columns of the field);
// the rows before it are delivered, never a row of the line that failed.
TEST(UnattendedRun, CutAndBadStatementLinesFailWithTheirLine) {
  nx_test::TTempFolder temp("unattended_lines");
  const std::string good = AboItem("000000250000", '2');
  const std::string extended = good + "    CZK0000000250000";  // 2500 CZK in the bank's extension
  const std::string header = "074" + std::string(102, ' ') + "012" + "150524";
  struct TCase {
    std::string what;
    std::string text;
    size_t rows;          // delivered
    std::string message;  // in the output
  };
  std::vector<TCase> cases;
  // Cut anywhere in the extension's amount: 2500 would come back as 0.02, 0.25, 2.5 ...
  for (size_t length = 137; length < extended.size(); length += 3)
    cases.push_back({"the extension cut after " + std::to_string(length) + " characters",
                     extended + "\r\n" + extended.substr(0, length), 1, "Riadok 2, stĺpce 133-172: "});
  cases.push_back({"cut in the date", good + "\r\n" + good.substr(0, 125), 1, "Riadok 2: riadok je neúplný: jeho dĺžka je 125"});
  cases.push_back({"cut in the symbols", good + "\r\n" + good.substr(0, 80), 1, "Riadok 2: riadok je neúplný: jeho dĺžka je 80"});
  cases.push_back({"a header cut in its date", header.substr(0, 112) + "\r\n" + good, 0, "Riadok 1: riadok je neúplný"});
  // A header two columns longer than the format's: its date reads 27.21.08.
  cases.push_back({"a header of other columns", "074" + std::string(104, ' ') + "012" + "270821" + "\r\n" + good, 0,
                   "Riadok 1, stĺpce 109-114: "});
  cases.push_back({"an impossible date", good + "\r\n" + AboItem("000000250000", '2', "310224"), 1,
                   "Riadok 2, stĺpce 123-128: "});
  cases.push_back({"letters for an amount", good + "\r\n" + good + "\r\n" + AboItem("00000000x100", '1'), 2,
                   "Riadok 3, stĺpce 49-60: "});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    temp.Write("statement.abo", c.text);
    fs::remove(temp.Root() / "statement.xml");
    const THostResult r = Host({"--extra", "ImportFile=" + temp.File("statement.abo"), "receive-statement", "-o",
                                temp.File("statement.xml")});
    EXPECT_EQ(1, r.ExitCode) << r.Output;
    EXPECT_NE(std::string::npos, r.Output.find("Importovaný súbor obsahuje chybné alebo poškodené dáta.")) << r.Output;
    EXPECT_NE(std::string::npos, r.Output.find(c.message)) << r.Output;
    const std::string document = DocumentText(temp.Root() / "statement.xml");
    EXPECT_EQ(c.rows, Occurrences(document, "<Row>")) << document;
    EXPECT_EQ(c.rows, Occurrences(document, "<Amount>2500</Amount>")) << document;
  }
}

// A zipped statement never replaces a file of the import folder: a file of the entry's name
// with other content stays as it was and the import is refused; the same file again is no
// change. An entry larger than any statement is not unpacked at all.
TEST(UnattendedRun, UnzippingReplacesNothingAndStopsAtAStatementsSize) {
  nx_test::TTempFolder temp("unattended_zip");
  const fs::path import = temp.Root() / "import";
  fs::create_directories(import);
  fs::copy_file(kExamples / "statement.zip", import / "statement.zip");
  // The entry of the example archive, extracted into a folder of its own.
  fs::create_directories(temp.Root() / "first");
  fs::copy_file(kExamples / "statement.zip", temp.Root() / "first" / "statement.zip");
  auto receive = [&](const fs::path& AArchive) {
    return Host({"--set-bool", "NxVURStatementZipped=true", "--extra", "ImportFile=" + AArchive.string(),
                 "receive-statement", "-o", temp.File("statement.xml")});
  };
  ASSERT_EQ(0, receive(temp.Root() / "first" / "statement.zip").ExitCode);
  const std::string entry = ReadFile(temp.Root() / "first" / "statement-zipped.abo");
  ASSERT_FALSE(entry.empty());

  const std::string earlier = std::string(5000, '0') + "\r\n";  // another day's statement of that name
  temp.Write("import/statement-zipped.abo", earlier);
  THostResult r = receive(import / "statement.zip");
  EXPECT_EQ(1, r.ExitCode) << r.Output;
  EXPECT_NE(std::string::npos, r.Output.find("súbor " + (import / "statement-zipped.abo").string() +
                                             " už existuje a jeho obsah je iný. Import bude ukončený."))
      << r.Output;
  EXPECT_EQ(earlier, ReadFile(import / "statement-zipped.abo"));

  temp.Write("import/statement-zipped.abo", entry);
  r = receive(import / "statement.zip");
  EXPECT_EQ(0, r.ExitCode) << r.Output;
  EXPECT_EQ(entry, ReadFile(import / "statement-zipped.abo"));

  // An entry declaring more than a statement file may hold (its data need not be there: it
  // is refused by its size before anything is unpacked).
  nx_test::TRawZipEntry big = nx_test::RawEntry("big.abo", 0, "x", nx_test::Crc32Of("x"), (uint32_t(512) << 20) + 1);
  temp.Write("big/big.zip", nx_test::RawZipOf({big}));
  r = receive(temp.Root() / "big" / "big.zip");
  EXPECT_EQ(1, r.ExitCode) << r.Output;
  EXPECT_NE(std::string::npos, r.Output.find("má 536870913 bajtov, viac ako môže mať súbor výpisu")) << r.Output;
  EXPECT_FALSE(fs::exists(temp.Root() / "big" / "big.abo"));
}

}  // namespace
