// Opaque handles through which a script adjusts the drawing of a cell. A hook that lets a
// script change the canvas (the data grid's "CanvasForUserDefColumn_Hook") never hands the
// script an object's address: it opens a TScope, which issues two numbers, one for the grid
// and one for its canvas, valid only while the scope lives. The script passes the canvas
// number back to the routines below, which can change nothing but the canvas's font (name,
// size, style, colour) and its brush and pen colours. A number that is not (or no longer)
// issued, or the grid's number, changes nothing and answers False.
//
// RegisterScriptCanvasLibrary puts the routines into a script's library:
//   function CanvasSetFontColor(Canvas: Int64; Color: Integer): Boolean
//   function CanvasSetFontName(Canvas: Int64; Name: String): Boolean
//   function CanvasSetFontSize(Canvas: Int64; Size: Integer): Boolean   (points, 1 to 72)
//   function CanvasSetFontStyle(Canvas: Int64; Bold, Italic, Underline, StrikeOut: Boolean): Boolean
//   function CanvasSetBrushColor(Canvas: Int64; Color: Integer): Boolean
//   function CanvasSetPenColor(Canvas: Int64; Color: Integer): Boolean
#pragma once

#include "platform/graphics/Canvas.h"
#include "platform/classes/Classes.h"

class TsxScript;

namespace nx_nvcl {

class TNxScriptCanvasHandles {
 public:
  TNxScriptCanvasHandles() = delete;

  // The handles of one hook call.
  class TScope {
   public:
    TScope(TObject* AGrid, nx_graphics::TCanvas* ACanvas);
    ~TScope();
    TScope(const TScope&) = delete;
    TScope& operator=(const TScope&) = delete;
    Int64 GridHandle() const { return fGrid; }
    Int64 CanvasHandle() const { return fCanvas; }

   private:
    Int64 fGrid;
    Int64 fCanvas;
  };

  static bool SetFontColor(Int64 AHandle, Integer AColor);
  static bool SetFontName(Int64 AHandle, const String& AName);
  // In points, 1 to 72.
  static bool SetFontSize(Int64 AHandle, Integer ASize);
  static bool SetFontStyle(Int64 AHandle, bool ABold, bool AItalic, bool AUnderline, bool AStrikeOut);
  static bool SetBrushColor(Int64 AHandle, Integer AColor);
  static bool SetPenColor(Int64 AHandle, Integer AColor);
  // The number of handles issued now (for the tests: none outlives its scope).
  static size_t LiveHandles();
};

void RegisterScriptCanvasLibrary(TsxScript* AScript);

}  // namespace nx_nvcl
