#include "AppComExecWrappers.h"

#include <dlfcn.h>

#include <atomic>
#include <functional>
#include <vector>

#include "Folders.h"
#include "MyAppConsts.h"
#include "SchedulerAppConsts.h"

using tvcom::HRESULT;
using tvcom::TComPtr;

namespace {

// The folders the dynamic loader searches for a library that the program itself loads
// (LD_LIBRARY_PATH, the program's run path, the system's folders), in its order.
std::vector<std::string> ProgramLibraryFolders() {
  std::vector<std::string> folders;
  void* self = ::dlopen(nullptr, RTLD_NOW);
  if (!self) return folders;
  Dl_serinfo size{};
  if (::dlinfo(self, RTLD_DI_SERINFOSIZE, &size) == 0 && size.dls_size > 0) {
    std::vector<char> buffer(size.dls_size);
    auto* info = reinterpret_cast<Dl_serinfo*>(buffer.data());
    info->dls_size = size.dls_size;
    info->dls_cnt = size.dls_cnt;
    if (::dlinfo(self, RTLD_DI_SERINFO, info) == 0)
      for (unsigned i = 0; i < info->dls_cnt; ++i) folders.push_back(info->dls_serpath[i].dls_name);
  }
  ::dlclose(self);
  return folders;
}

// Where the library is: the first of the program's library folders that holds it; the bare
// name (the loader's own search) when none does.
std::string FindProductLibrary(const char* fileName) {
  for (const std::string& folder : ProgramLibraryFolders()) {
    const std::string path = folder + "/" + fileName;
    if (FileExists(path)) return path;
  }
  return fileName;
}

// A product's automation library, loaded for one run and unloaded after it. The program's
// library folders are searched here rather than by dlopen, whose search a preloaded library
// (a sanitizer's, for one) would otherwise make from its own place.
class TProductLibrary {
 public:
  TProductLibrary(const std::string& product, const char* fileName) : FProduct(product), FFileName(fileName) {
    FHandle = ::dlopen(FindProductLibrary(fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!FHandle) {
      const char* why = ::dlerror();
      throw Exception("Unable to start " + product + ": its automation library " + fileName + " cannot be loaded (" +
                      (why ? why : "unknown reason") + "). Is " + product + " installed?");
    }
  }
  TProductLibrary(const TProductLibrary&) = delete;
  TProductLibrary& operator=(const TProductLibrary&) = delete;
  ~TProductLibrary() { ::dlclose(FHandle); }

  // A new object of the interface through the library's factory function.
  template <class I>
  TComPtr<I> CreateObject(const char* factoryName, const char* iid) const {
    using TFactory = HRESULT (*)(const char*, I**);
    auto factory = reinterpret_cast<TFactory>(::dlsym(FHandle, factoryName));
    if (!factory)
      throw Exception("Unable to start " + FProduct + ": " + FFileName + " is no automation library of " + FProduct +
                      " (it has no " + factoryName + ").");
    TComPtr<I> object;
    const HRESULT hr = factory(iid, object.Put());
    if (tvcom::Failed(hr) || !object)
      throw Exception("Unable to start " + FProduct + ": its automation library made no object (" +
                      tvcom::HResultText(hr) + ").");
    return object;
  }

 private:
  std::string FProduct;
  std::string FFileName;
  void* FHandle = nullptr;
};

// The reason of a failing call, as the object tells it, or the HRESULT's number.
template <class I>
void Check(I& object, HRESULT hr) {
  if (tvcom::Succeeded(hr)) return;
  tvcom::ITvText* info = nullptr;
  std::string text;
  if (tvcom::Succeeded(object.GetErrorInfo(&info))) text = tvcom::TakeText(info);
  throw Exception(text.empty() ? "The automation object failed with " + tvcom::HResultText(hr) : text);
}

// An event sink that hands the product's messages on and ignores its other events. A
// failing handler disconnects the sink (the product's rule); the run goes on.
template <class I>
class TMsgSinkBase : public I {
 public:
  using TOnMsg = std::function<void(const std::string&)>;
  uint32_t AddRef() override { return ++FRefCount; }
  uint32_t Release() override {
    const uint32_t n = --FRefCount;
    if (n == 0) delete this;
    return n;
  }
  HRESULT OnWriteMsg(const char* msg) override {
    try {
      if (FOnMsg) FOnMsg(msg ? msg : "");
      return tvcom::kS_OK;
    } catch (...) {
      // No exception crosses the interface back into the product's library: it answers in result codes.
      return tvcom::kE_FAIL;
    }
  }

 protected:
  explicit TMsgSinkBase(TOnMsg onMsg) : FOnMsg(std::move(onMsg)) {}
  virtual ~TMsgSinkBase() = default;

 private:
  TOnMsg FOnMsg;
  std::atomic<uint32_t> FRefCount{1};
};

class TTarvoskSink final : public TMsgSinkBase<tvcom::ITarvoskCOMEvents> {
 public:
  static TComPtr<TTarvoskSink> Create(TOnMsg onMsg) { return TComPtr<TTarvoskSink>::Attach(new TTarvoskSink(onMsg)); }
  HRESULT OnStartImport(int32_t) override { return tvcom::kS_OK; }
  HRESULT OnTableFinish() override { return tvcom::kS_OK; }

 private:
  using TMsgSinkBase::TMsgSinkBase;
};

class TSelvaneSink final : public TMsgSinkBase<slvcom::ISelvaneCOMEvents> {
 public:
  static TComPtr<TSelvaneSink> Create(TOnMsg onMsg) { return TComPtr<TSelvaneSink>::Attach(new TSelvaneSink(onMsg)); }
  HRESULT OnStartImport(int32_t) override { return tvcom::kS_OK; }
  HRESULT OnTableFinish() override { return tvcom::kS_OK; }

 private:
  using TMsgSinkBase::TMsgSinkBase;
};

class TBrevikSink final : public TMsgSinkBase<brvcom::ICorvaneBrevikEvents> {
 public:
  static TComPtr<TBrevikSink> Create(TOnMsg onMsg) { return TComPtr<TBrevikSink>::Attach(new TBrevikSink(onMsg)); }
  HRESULT OnStartExport(int32_t) override { return tvcom::kS_OK; }
  HRESULT OnStartObject(const char*) override { return tvcom::kS_OK; }
  HRESULT OnFinishObject(const char*) override { return tvcom::kS_OK; }

 private:
  using TMsgSinkBase::TMsgSinkBase;
};

// One run through a product's object, alike for the three products: the object is made,
// its messages bound, held for Abort while run() goes, and released in every case.
// An abort asked for before the product's run has begun would be lost (the product hears
// it only while it runs): it stays pending, and the run's next message hands it on from
// the run's own thread.
template <class I, class Sink, class Run>
int RunProduct(const std::string& product, const char* fileName, const char* factoryName, const char* iid,
               std::mutex& lock, TComPtr<I>& held, const std::atomic<bool>& abortPending,
               const std::function<void(I&)>& abort, const std::function<void(const std::string&)>& onMsg,
               std::string& resultMsg, const Run& run) {
  TProductLibrary library(product, fileName);
  TComPtr<I> client = library.CreateObject<I>(factoryName, iid);
  I* object = client.Get();
  TComPtr<Sink> sink = Sink::Create([&, object](const std::string& m) {
    onMsg(m);
    if (abortPending) abort(*object);
  });
  uint32_t cookie = 0;
  Check(*client, client->Advise(sink.Get(), &cookie));
  {
    std::lock_guard<std::mutex> g(lock);
    held = client;
  }
  struct TForget {
    std::mutex& Lock;
    TComPtr<I>& Held;
    I& Client;
    uint32_t Cookie;
    ~TForget() {
      {
        std::lock_guard<std::mutex> g(Lock);
        Held.Reset();
      }
      Client.Unadvise(Cookie);
    }
  } forget{lock, held, *client, cookie};
  Check(*client, run(*client));
  int32_t code = 0;
  Check(*client, client->GetResultCode(&code));
  tvcom::ITvText* msg = nullptr;
  Check(*client, client->GetResultMsg(&msg));
  resultMsg = tvcom::TakeText(msg);
  return code;
}

}  // namespace

int TTarvoskComExecWrapper::Execute(const std::string& projectFile, const std::string& logFile,
                                    std::string& resultMsg) {
  return RunProduct<tvcom::ITarvoskCOM, TTarvoskSink>(
      TMyAppConsts::Instance().GetProductTitle(), tvcom::kLibraryFileName, tvcom::kFactoryName, tvcom::kIID_ITarvoskCOM,
      FLock, FClient, FAbortPending, [](tvcom::ITarvoskCOM& c) { c.SignalAborted(); },
      [this](const std::string& m) { DoWriteMsg(m); }, resultMsg,
      [&](tvcom::ITarvoskCOM& c) { return c.Execute(projectFile.c_str(), logFile.c_str(), false); });
}

void TTarvoskComExecWrapper::Abort() {
  std::lock_guard<std::mutex> g(FLock);
  FAbortPending = true;
  if (FClient) FClient->SignalAborted();
}

int TSelvaneComExecWrapper::Execute(const std::string& projectFile, const std::string& logFile,
                                    std::string& resultMsg) {
  return RunProduct<slvcom::ISelvaneCOM, TSelvaneSink>(
      TMsAppConsts::Instance().GetProductTitle(), slvcom::kLibraryFileName, slvcom::kFactoryName,
      slvcom::kIID_ISelvaneCOM, FLock, FClient, FAbortPending, [](slvcom::ISelvaneCOM& c) { c.SignalAborted(); },
      [this](const std::string& m) { DoWriteMsg(m); }, resultMsg,
      [&](slvcom::ISelvaneCOM& c) { return c.Execute(projectFile.c_str(), logFile.c_str(), false); });
}

void TSelvaneComExecWrapper::Abort() {
  std::lock_guard<std::mutex> g(FLock);
  FAbortPending = true;
  if (FClient) FClient->SignalAborted();
}

int TExportComExecWrapper::Execute(const std::string& projectFile, const std::string& logFile, std::string& resultMsg) {
  return RunProduct<brvcom::ICorvaneBrevik, TBrevikSink>(
      TUniExportAppConsts::Instance().GetProductTitle(), brvcom::kLibraryFileName, brvcom::kFactoryName,
      brvcom::kIID_ICorvaneBrevik, FLock, FClient, FAbortPending, [](brvcom::ICorvaneBrevik& c) { c.Abort(); },
      [this](const std::string& m) { DoWriteMsg(m); }, resultMsg,
      [&](brvcom::ICorvaneBrevik& c) { return c.Execute(projectFile.c_str(), logFile.c_str(), 0); });
}

void TExportComExecWrapper::Abort() {
  std::lock_guard<std::mutex> g(FLock);
  FAbortPending = true;
  if (FClient) FClient->Abort();
}

namespace {
template <class I>
std::string RecentProjects(const std::string& product, const char* fileName, const char* factoryName, const char* iid) {
  TProductLibrary library(product, fileName);
  TComPtr<I> client = library.CreateObject<I>(factoryName, iid);
  tvcom::ITvText* list = nullptr;
  Check(*client, client->GetRecentProjects(&list));
  return tvcom::TakeText(list);
}
}  // namespace

std::string GetProductRecentProjects(int32_t toolId) {
  if (toolId == TUniExportAppConsts::Instance().GetProductCode())
    return RecentProjects<brvcom::ICorvaneBrevik>(TUniExportAppConsts::Instance().GetProductTitle(),
                                                  brvcom::kLibraryFileName, brvcom::kFactoryName,
                                                  brvcom::kIID_ICorvaneBrevik);
  if (toolId == TMyAppConsts::Instance().GetProductCode())
    return RecentProjects<tvcom::ITarvoskCOM>(TMyAppConsts::Instance().GetProductTitle(), tvcom::kLibraryFileName,
                                              tvcom::kFactoryName, tvcom::kIID_ITarvoskCOM);
  if (toolId == TMsAppConsts::Instance().GetProductCode())
    return RecentProjects<slvcom::ISelvaneCOM>(TMsAppConsts::Instance().GetProductTitle(), slvcom::kLibraryFileName,
                                               slvcom::kFactoryName, slvcom::kIID_ISelvaneCOM);
  return std::string();
}

bool ProductLibraryFound(int32_t toolId) {
  const char* fileName = nullptr;
  if (toolId == TUniExportAppConsts::Instance().GetProductCode()) fileName = brvcom::kLibraryFileName;
  if (toolId == TMyAppConsts::Instance().GetProductCode()) fileName = tvcom::kLibraryFileName;
  if (toolId == TMsAppConsts::Instance().GetProductCode()) fileName = slvcom::kLibraryFileName;
  return fileName && FindProductLibrary(fileName) != fileName;
}

std::unique_ptr<TAppComExecWrapper> TAppComExecWrapperClassFactory::CreateWrapper(int32_t toolId) {
  if (toolId == TUniExportAppConsts::Instance().GetProductCode()) return std::make_unique<TExportComExecWrapper>();
  if (toolId == TMyAppConsts::Instance().GetProductCode()) return std::make_unique<TTarvoskComExecWrapper>();
  if (toolId == TMsAppConsts::Instance().GetProductCode()) return std::make_unique<TSelvaneComExecWrapper>();
  throw Exception(kUnknownApplication);
}
