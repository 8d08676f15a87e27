// The plug-in base with its metadata, the contexts plug-ins are built with, and the factory.
#pragma once

#include <string>

#include "norvane/plugin/withparameter.h"

namespace nrv {

class Graph;
class DataSet;
class PluginProgress;

/// The release of this host, as plug-ins see it.
constexpr const char* NORVANE_RELEASE = "4.9.0";

/// What the host hands to a plug-in it creates; plug-ins made only to read their metadata get
/// nullptr instead.
struct PluginContext {
  virtual ~PluginContext();
};

/// The context of an algorithm or import run. None of the pointers is owned.
struct AlgorithmContext : PluginContext {
  AlgorithmContext(Graph* g = nullptr, DataSet* d = nullptr, PluginProgress* p = nullptr)
      : graph(g), dataSet(d), pluginProgress(p) {}
  Graph* graph;
  DataSet* dataSet;
  PluginProgress* pluginProgress;
};

/// A plug-in: metadata the host lists, plus the parameters it declares.
class Plugin : public WithParameter {
 public:
  ~Plugin() override;
  virtual std::string icon() const;
  /// "Import", "Layout", ...: the kind of plug-in.
  virtual std::string category() const = 0;
  /// The name plug-ins are registered and looked up by.
  virtual std::string name() const = 0;
  virtual std::string group() const;
  virtual std::string author() const = 0;
  virtual std::string date() const = 0;
  virtual std::string info() const = 0;
  virtual std::string release() const = 0;
  virtual std::string norvaneRelease() const;
  /// Leading number of release(), and the one after its first dot ("0" when absent).
  virtual std::string major() const;
  virtual std::string minor() const;
  virtual std::string norvaneMajor() const;
  virtual std::string norvaneMinor() const;
  virtual int id() const;
  virtual std::string programmingLanguage() const;
};

/// Creates plug-in objects of one kind; the caller owns what it returns.
class FactoryInterface {
 public:
  virtual ~FactoryInterface();
  virtual Plugin* createPluginObject(PluginContext* context) = 0;
};

}  // namespace nrv

/// Defines a factory for plug-in class C (constructible from a `const PluginContext*`) and
/// registers it when the library loads: `NRV_PLUGIN(MyLayout)` in MyLayout's source file,
/// which must include "norvane/plugin/pluginlister.h".
#define NRV_PLUGIN(C)                                                       \
  class C##Factory : public nrv::FactoryInterface {                         \
   public:                                                                  \
    C##Factory() { nrv::PluginLister::registerPlugin(this); }               \
    nrv::Plugin* createPluginObject(nrv::PluginContext* context) override { \
      return new C(context);                                                \
    }                                                                       \
  };                                                                        \
  static C##Factory C##FactoryInitializer;
