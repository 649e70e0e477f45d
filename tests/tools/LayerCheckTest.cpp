// The layer check: it passes a tree whose includes run downward and fails, naming file and
// line, on an include that runs up a layer or a floor, or out to a folder of no layer.
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

// Runs the layer checker as a separate process over small throwaway source trees and compares its
// exit code and printed text. RunCheck starts the program and hands back a TRun; WriteTree lays
// down a tree that passes, which a case then spoils by replacing one file. The first tests check
// against the small kTable, the later ones against the build's own table in NX_LAYER_TABLE. The
// expected codes are 0 for a tree that passes, 1 for a refused include and 2 for a table that is
// missing or empty.
struct TRun {
  // Stays -1 when the pipe cannot be opened or the process is ended by a signal. Real exit codes
  // run from 0 to 255, so -1 never passes for one of them.
  int Code = -1;
  std::string Output;
};

// The quotes keep a path with spaces in one piece when the shell splits the command. 2>&1 joins
// the error stream to the pipe, so a message is found in Output whichever stream the checker
// prints it to.
TRun RunCheck(const std::string& ARoot, const std::string& ATable) {
  const std::string command = std::string("'") + NX_LAYERCHECK_PATH + "' '" + ARoot + "' '" + ATable + "' 2>&1";
  TRun run;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  // The pipe is read to its end before pclose. Waiting first could hang: a child with more output
  // than the pipe holds would block on writing while this side waits for it to finish.
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.Output.append(buffer, n);
  // pclose waits for the child and answers a wait status, not the exit code. On Linux an exit with
  // 2 arrives as 512, and WEXITSTATUS turns it back into 2. A program the shell cannot find shows
  // up as code 127, not -1.
  const int status = ::pclose(pipe);
  run.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// A small tree: "low" below "mid" below "top", and a library of two floors "lib/a" < "lib/b"
// standing on "low".
const char* const kTable =
    "low low\n"
    "mid mid low\n"
    "top top low mid lib/a lib/b\n"
    "lib/a lib/a low\n"
    "lib/b lib/b lib/a low\n";

// Besides downward includes the tree holds forms that must not be reported: a system header in
// angle brackets, a quoted "zlib.h" that is no file of the tree, and "M.h" named without its
// folder from beside it. tests/Helper.h lies in a folder kTable does not list, which is no fault
// as long as no layer includes it.
void WriteTree(const nx_test::TTempFolder& ATree) {
  ATree.Write("table.txt", kTable);
  ATree.Write("low/L.h", "#pragma once\n#include <vector>\n#include \"zlib.h\"\n");
  ATree.Write("mid/M.h", "#pragma once\n#include \"low/L.h\"\n");
  ATree.Write("mid/M.cpp", "#include \"mid/M.h\"\n#include \"M.h\"\n");
  ATree.Write("top/T.cpp", "#include \"mid/M.h\"\n#include \"low/L.h\"\n#include \"lib/b/B.h\"\n");
  ATree.Write("lib/a/A.h", "#pragma once\n#include \"low/L.h\"\n");
  ATree.Write("lib/b/B.h", "#pragma once\n#include \"lib/a/A.h\"\n");
  ATree.Write("tests/Helper.h", "#pragma once\n");
}

}  // namespace

// The counterpart of the next test: because the untouched tree gives 0, a 1 there comes from the
// single file that was replaced.
TEST(LayerCheck, PassesATreeWhoseIncludesRunDownward) {
  nx_test::TTempFolder tree("layercheck");
  WriteTree(tree);
  const TRun run = RunCheck(tree.Root().string(), tree.File("table.txt"));
  EXPECT_EQ(run.Code, 0) << run.Output;
}

TEST(LayerCheck, FailsOnAPlantedUpwardIncludeNamingFileAndLine) {
  struct TCase {
    const char* File;
    const char* Text;
    const char* Expected;
  };
  const TCase cases[] = {
      {"low/L.h", "#pragma once\n\n#include \"mid/M.h\"\n", "low/L.h:3: low includes mid/M.h of mid, which is not below it"},
      {"mid/M.cpp", "#  include \"top/T.cpp\"\n", "mid/M.cpp:1: mid includes top/T.cpp of top, which is not below it"},
      {"lib/a/A.h", "#pragma once\n#include \"lib/b/B.h\"\n", "lib/a/A.h:2: lib/a includes lib/b/B.h of lib/b, which is not below it"},
      {"mid/M.h", "#pragma once\n#include \"tests/Helper.h\"\n", "mid/M.h:2: mid includes tests/Helper.h, which belongs to no layer"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    // A new tree for each case, so that an include planted by one case cannot make the next one
    // fail.
    nx_test::TTempFolder tree("layercheck");
    WriteTree(tree);
    tree.Write(c.File, c.Text);
    const TRun run = RunCheck(tree.Root().string(), tree.File("table.txt"));
    EXPECT_EQ(run.Code, 1);
    // Looks for the message anywhere in the output, so other lines around it do not matter.
    EXPECT_NE(run.Output.find(c.Expected), std::string::npos) << run.Output;
  }
}

// The build's own table: a file planted in the runtime's folder that includes a unit of
// the application frame fails the check.
TEST(LayerCheck, TheBuildsTableRefusesTheRuntimeIncludingTheFrame) {
  // Two files reach up to the same header, and both messages are expected from one run, so the
  // checker has to go on after its first finding. The messages give the layer's name from the
  // table beside the path: nx/zud/runtime is reported as nx_zud/runtime.
  nx_test::TTempFolder tree("layercheck");
  tree.Write("base/lib/Core/frame/context/uAppContext.h", "#pragma once\n");
  tree.Write("base/lib/Core/shared/uCoreFunc.h", "#pragma once\n#include \"base/lib/Core/frame/context/uAppContext.h\"\n");
  tree.Write("nx/zud/runtime/uPlanted.h", "#pragma once\n#include \"base/lib/Core/frame/context/uAppContext.h\"\n");
  const TRun run = RunCheck(tree.Root().string(), NX_LAYER_TABLE);
  EXPECT_EQ(run.Code, 1);
  EXPECT_NE(run.Output.find("nx/zud/runtime/uPlanted.h:2: nx_zud/runtime includes base/lib/Core/frame/context/uAppContext.h "
                            "of nx_core/frame/context"),
            std::string::npos)
      << run.Output;
  EXPECT_NE(run.Output.find("base/lib/Core/shared/uCoreFunc.h:2: nx_core/shared includes "
                            "base/lib/Core/frame/context/uAppContext.h of nx_core/frame/context"),
            std::string::npos)
      << run.Output;
}

// The build's own table over the floors of the platform, the window layer, the runtime library,
// the XML engine, the core and the controls: a floor that includes a floor above it, or a layer
// below that includes one of them, fails.
TEST(LayerCheck, TheBuildsTableRefusesAnIncludeUpTheFloorsOfThePlatformAndTheControls) {
  struct TCase {
    const char* Includer;
    const char* Included;
    const char* Expected;
  };
  const TCase cases[] = {
      {"platform/runtime/Planted.h", "platform/os/Threads.h",
       "platform/runtime/Planted.h:2: nx_platform/runtime includes platform/os/Threads.h of nx_platform/os"},
      {"platform/data/Planted.h", "platform/archives/ZipArchive.h",
       "platform/data/Planted.h:2: nx_platform/data includes platform/archives/ZipArchive.h of nx_platform/archives"},
      {"platform/graphics/Planted.h", "platform/widgets/kernel/Controls.h",
       "platform/graphics/Planted.h:2: nx_graphics includes platform/widgets/kernel/Controls.h of nx_widgets/kernel"},
      {"platform/widgets/kernel/Planted.h", "platform/widgets/controls/Edits.h",
       "platform/widgets/kernel/Planted.h:2: nx_widgets/kernel includes platform/widgets/controls/Edits.h of "
       "nx_widgets/controls"},
      {"platform/widgets/kernel/Planted.h", "platform/widgets/stylehooks/StyleHooks.h",
       "platform/widgets/kernel/Planted.h:2: nx_widgets/kernel includes platform/widgets/stylehooks/StyleHooks.h of "
       "nx_widgets/stylehooks"},
      {"nx/zud/containers/uPlanted.h", "nx/zud/text/iZUDStrings.h",
       "nx/zud/containers/uPlanted.h:2: nx_zud/containers includes nx/zud/text/iZUDStrings.h of nx_zud/text"},
      {"nx/zud/runtime/uPlanted.h", "nx/zud/threads/uTimer.h",
       "nx/zud/runtime/uPlanted.h:2: nx_zud/runtime includes nx/zud/threads/uTimer.h of nx_zud/threads"},
      {"nx/nrtl/dom/uPlanted.h", "nx/nrtl/xpath/uRtlXPathExpression.h",
       "nx/nrtl/dom/uPlanted.h:2: nx_nrtl/dom includes nx/nrtl/xpath/uRtlXPathExpression.h of nx_nrtl/xpath"},
      {"nx/zud/numbers/uPlanted.h", "nx/nrtl/base/uRtlXmlRules.h",
       "nx/zud/numbers/uPlanted.h:2: nx_zud/numbers includes nx/nrtl/base/uRtlXmlRules.h of nx_nrtl/base"},
      {"base/lib/Core/frame/logs/uPlanted.h", "base/lib/Core/frame/context/uAppContext.h",
       "base/lib/Core/frame/logs/uPlanted.h:2: nx_core/frame/logs includes base/lib/Core/frame/context/uAppContext.h of "
       "nx_core/frame/context"},
      {"base/lib/Core/backend/commands/uPlanted.h", "base/lib/Core/backend/sql/uSql.h",
       "base/lib/Core/backend/commands/uPlanted.h:2: nx_core/backend/commands includes base/lib/Core/backend/sql/uSql.h "
       "of nx_core/backend/sql"},
      {"base/lib/Core/objects/rows/uPlanted.h", "base/lib/Core/objects/business/uBuckets.h",
       "base/lib/Core/objects/rows/uPlanted.h:2: nx_core/objects/rows includes base/lib/Core/objects/business/uBuckets.h "
       "of nx_core/objects/business"},
      {"nx/nvcl/base/uPlanted.h", "nx/nvcl/grids/uVclGrids.h",
       "nx/nvcl/base/uPlanted.h:2: nx_nvcl/base includes nx/nvcl/grids/uVclGrids.h of nx_nvcl/grids"},
      {"nx/nvcl/dbgrid/uPlanted.h", "nx/nvcl/multigrid/uNxMultiGrid.h",
       "nx/nvcl/dbgrid/uPlanted.h:2: nx_nvcl/dbgrid includes nx/nvcl/multigrid/uNxMultiGrid.h of nx_nvcl/multigrid"},
      {"nx/styles/uPlanted.h", "nx/nvcl/base/uDataSetLinks.h",
       "nx/styles/uPlanted.h:2: nx_styles includes nx/nvcl/base/uDataSetLinks.h of nx_nvcl/base"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Includer);
    nx_test::TTempFolder tree("layercheck");
    // The tree holds just the two files of the pair, so the planted include is the only one the
    // checker can report.
    tree.Write(c.Included, "#pragma once\n");
    tree.Write(c.Includer, std::string("#pragma once\n#include \"") + c.Included + "\"\n");
    const TRun run = RunCheck(tree.Root().string(), NX_LAYER_TABLE);
    EXPECT_EQ(run.Code, 1);
    EXPECT_NE(run.Output.find(c.Expected), std::string::npos) << run.Output;
  }
  // The same includes the other way round run downward.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Included);
    nx_test::TTempFolder tree("layercheck");
    tree.Write(c.Includer, "#pragma once\n");
    tree.Write(c.Included, std::string("#pragma once\n#include \"") + c.Includer + "\"\n");
    const TRun run = RunCheck(tree.Root().string(), NX_LAYER_TABLE);
    // Code 0 here shows that the first loop's refusal was about direction. Had one of the folders
    // belonged to no layer, the include would be refused this way round too.
    EXPECT_EQ(run.Code, 0) << run.Output;
  }
}

// The tree has no source files, so the code 2 can come only from the table. An empty table must
// not count as one that allows everything, and its code differs from the 1 of a refused include.
TEST(LayerCheck, RefusesAMissingOrEmptyTable) {
  nx_test::TTempFolder tree("layercheck");
  tree.Write("empty.txt", "");
  EXPECT_EQ(RunCheck(tree.Root().string(), tree.File("missing.txt")).Code, 2);
  EXPECT_EQ(RunCheck(tree.Root().string(), tree.File("empty.txt")).Code, 2);
}
