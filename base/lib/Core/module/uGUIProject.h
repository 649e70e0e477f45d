// TNxGUIProject: the project extension of the GUI services. It registers the thread
// pool in the top context and keeps the project context as the module's style
// reference; at run preparation it checks the order of the grid table and applies the
// style from the registry. The image lists, the task bar, the GUI services with the
// dialog services, the wait windows and the style manager have no implementation in
// this module: the extension says so in the project's log and goes on.
#pragma once

#include "base/lib/Core/model/aClasses.h"
#include "base/lib/Core/frame/uProjectExtension.h"

// Raises the assertion "Invalid order in aClassesGridGuids" unless every row's ordinal
// is its index.
void CheckGridGuidsOrder(const TNxGridIdentification* ATable, int ACount);

class TNxCustomGUIProject : public TNxProjectExtension {
 protected:
  void DoDispose() override;
  void DoRegisterAplicationContextExtensions(INxProject* AProject,
                                             const TIntfPtr<INxApplicationContext>& ATopAppContext) override;
  void DoRunPreparation(INxProject* AProject) override;
};

class TNxCustomGUIProjectWithStyle : public TNxCustomGUIProject {
 protected:
  void DoRegisterAplicationContextExtensions(INxProject* AProject,
                                             const TIntfPtr<INxApplicationContext>& ATopAppContext) override;
  void DoRunPreparation(INxProject* AProject) override;
  virtual void ApplyStyleFromRegistry(INxProject* AProject) = 0;
};

class TNxGUIProject : public TNxCustomGUIProjectWithStyle {
 protected:
  void ApplyStyleFromRegistry(INxProject* AProject) override;
};
