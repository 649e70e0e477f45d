// INxWexoStyleManagerACe: the style manager service as the project start-up uses it
// (the project applies the style from the registry).
#pragma once

#include "nx/zud/iAppContext.h"
#include "platform/Types.h"

enum TSelectedStyle : uint8_t { ssSystem = 0, ssSystemForcedWexo, ssWexo };

class INxWexoStyleManagerACe : public virtual INxApplicationContextExtension {
 public:
  NX_INTERFACE_GUID("{06A727BA-1E2D-4BE2-B96D-32BEC2E31098}");
  virtual void SetSystemStyle() = 0;
  virtual void SetWexoStyle() = 0;
  virtual Cardinal GetWEXOColor(const String& AColorName) = 0;
  virtual TSelectedStyle GetSelectedStyle() = 0;
  virtual void SetSelectedStyle(TSelectedStyle AValue) = 0;
  virtual void SaveSelectedStyleToRegistry() = 0;
  virtual void SaveStyleToRegistry() = 0;
  virtual void SetStyleFromRegistry(TSelectedStyle ADefaultStyle) = 0;
  virtual void ReloadColorForWexoStyle() = 0;
  virtual void ReloadColorAndBitmapsForWexoStyle() = 0;
};
