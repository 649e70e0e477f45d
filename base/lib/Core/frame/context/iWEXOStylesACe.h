// INxWexoStyleManagerACe: the style manager service (the project start-up applies the style
// through it; controls ask it for their named colours), its style choices and its errors.
#pragma once

#include "nx/zud/runtime/iAppContext.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Types.h"

enum TSelectedStyle : uint8_t { ssSystem = 0, ssSystemForcedWexo, ssWexo };

// The style and colour-list files that are missing.
NX_DECLARE_EXCEPTION(EWexoStyles, Exception);
NX_DECLARE_EXCEPTION(ECannotLoadVSF, EWexoStyles);
NX_DECLARE_EXCEPTION(ECannotLoadACL, EWexoStyles);
// A colour name that no colour list defines, asked for once a style was set.
NX_DECLARE_EXCEPTION(ENxWEXOColorNotDefined, Exception);

class INxWexoStyleManagerACe : public virtual INxApplicationContextExtension {
 public:
  NX_INTERFACE_GUID("{06A727BA-1E2D-4BE2-B96D-32BEC2E31098}");
  // The native look, or the own style when forced or when the native look is not enabled.
  virtual void SetSystemStyle(bool AForcedWexo) = 0;
  virtual void SetWexoStyle() = 0;
  virtual Cardinal GetWEXOColor(const String& AColorName) = 0;
  virtual TSelectedStyle GetSelectedStyle() = 0;
  virtual void SetSelectedStyle(TSelectedStyle ASelectedStyle, TSelectedStyle ADefaultStyle) = 0;
  virtual void SaveSelectedStyleToRegistry() = 0;
  virtual void SaveStyleToRegistry(TSelectedStyle ASelectedStyle) = 0;
  // Applies the own style (the stored choice is only written, never read).
  virtual void SetStyleFromRegistry(TSelectedStyle ADefaultStyle) = 0;
  virtual void ReloadColorForWexoStyle(int AColorForACL) = 0;
  virtual void ReloadColorAndBitmapsForWexoStyle(int AColorForACL) = 0;
};

class INxWexoStyleManagerACeInternals : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{40F000A4-7E35-40AD-81AD-B2385A11030A}");
  // Rebuilds the colour table with AFileName as the style's colour list.
  virtual void ReloadColorList(const String& AFileName) = 0;
};
