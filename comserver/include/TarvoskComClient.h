#pragma once
// The client side of Tarvosk_com (header only): loading libTarvosk_com.so at run time,
// reference-holding pointers to its objects, its texts as std::string, and an event sink
// made of std::function handlers. Used by every program that runs projects through the
// automation object; the library itself is never linked at build time by its clients.
// Errors are std::runtime_error with a message naming what failed.
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

#include "Tarvosk_com_TLB.h"

namespace tvcom {

// Holds one reference to an object of the library; Release when it goes.
template <class T>
class TComPtr {
 public:
  TComPtr() = default;
  // Takes over a reference the caller already owns (a new object, an out parameter).
  static TComPtr Attach(T* p) {
    TComPtr r;
    r.FPtr = p;
    return r;
  }
  TComPtr(const TComPtr& o) : FPtr(o.FPtr) {
    if (FPtr) FPtr->AddRef();
  }
  TComPtr(TComPtr&& o) noexcept : FPtr(std::exchange(o.FPtr, nullptr)) {}
  TComPtr& operator=(TComPtr o) noexcept {
    std::swap(FPtr, o.FPtr);
    return *this;
  }
  ~TComPtr() { Reset(); }

  void Reset() {
    if (T* p = std::exchange(FPtr, nullptr)) p->Release();
  }
  // For an out parameter: releases what is held and hands out the slot.
  T** Put() {
    Reset();
    return &FPtr;
  }
  T* Get() const { return FPtr; }
  T* operator->() const { return FPtr; }
  T& operator*() const { return *FPtr; }
  explicit operator bool() const { return FPtr != nullptr; }

 private:
  T* FPtr = nullptr;
};

// The text of a library text object, which is released; empty for none.
inline std::string TakeText(ITvText* text) {
  if (!text) return {};
  std::string s(text->Data(), text->Length());
  text->Release();
  return s;
}

inline std::string HResultText(HRESULT hr) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
  return buf;
}

// The reason of a failing call of this thread on the object, or the HRESULT's number.
inline std::string ErrorText(ITarvoskCOM& object, HRESULT hr) {
  ITvText* info = nullptr;
  std::string text;
  if (Succeeded(object.GetErrorInfo(&info))) text = TakeText(info);
  return text.empty() ? "the automation object failed with " + HResultText(hr) : text;
}

// Raises std::runtime_error with the object's error information when hr failed.
inline void Check(ITarvoskCOM& object, HRESULT hr) {
  if (Failed(hr)) throw std::runtime_error(ErrorText(object, hr));
}

// An event sink whose events call the handlers given (unset ones do nothing). A handler
// that throws makes the call fail, which disconnects the sink; the exception stays on
// this side of the library's border.
class TEventSink final : public ITarvoskCOMEvents {
 public:
  std::function<void(const std::string& msg)> WriteMsg;
  std::function<void(int32_t tableCount)> StartImport;
  std::function<void()> TableFinish;

  static TComPtr<TEventSink> Create() { return TComPtr<TEventSink>::Attach(new TEventSink); }

  uint32_t AddRef() override { return ++FRefCount; }
  uint32_t Release() override {
    const uint32_t n = --FRefCount;
    if (n == 0) delete this;
    return n;
  }
  HRESULT OnWriteMsg(const char* msg) override {
    return Guard([&] {
      if (WriteMsg) WriteMsg(msg ? msg : "");
    });
  }
  HRESULT OnStartImport(int32_t tableCount) override {
    return Guard([&] {
      if (StartImport) StartImport(tableCount);
    });
  }
  HRESULT OnTableFinish() override {
    return Guard([&] {
      if (TableFinish) TableFinish();
    });
  }

 private:
  TEventSink() = default;
  ~TEventSink() = default;
  template <class F>
  static HRESULT Guard(const F& f) {
    try {
      f();
      return kS_OK;
    } catch (...) {
      // No exception crosses the interface back into the library: it answers in result codes.
      return kE_FAIL;
    }
  }
  std::atomic<uint32_t> FRefCount{1};
};

// libTarvosk_com.so loaded with dlopen. The library stays in the process once loaded
// (it is built not to unload), so objects made from it may outlive this handle.
class TTarvoskComLibrary {
 public:
  // Raises std::runtime_error naming the file and the loader's reason.
  explicit TTarvoskComLibrary(const std::string& fileName) : FFileName(fileName) {
    FHandle = ::dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!FHandle) {
      const char* why = ::dlerror();
      throw std::runtime_error("Cannot load the Tarvosk automation library \"" + fileName +
                               "\": " + (why ? why : "unknown reason"));
    }
    FCreate = reinterpret_cast<TTarvoskCOMCreateObject>(::dlsym(FHandle, kFactoryName));
    if (!FCreate) {
      ::dlclose(FHandle);
      throw std::runtime_error("The library \"" + fileName + "\" is no Tarvosk automation library (it has no " +
                               kFactoryName + ")");
    }
  }
  TTarvoskComLibrary(const TTarvoskComLibrary&) = delete;
  TTarvoskComLibrary& operator=(const TTarvoskComLibrary&) = delete;
  ~TTarvoskComLibrary() { ::dlclose(FHandle); }

  // A new automation object; raises std::runtime_error when the library refuses.
  TComPtr<ITarvoskCOM> CreateObject() const {
    TComPtr<ITarvoskCOM> object;
    const HRESULT hr = FCreate(kIID_ITarvoskCOM, object.Put());
    if (Failed(hr) || !object)
      throw std::runtime_error("The Tarvosk automation library \"" + FFileName + "\" made no object (" +
                               HResultText(hr) + ")");
    return object;
  }

 private:
  std::string FFileName;
  void* FHandle = nullptr;
  TTarvoskCOMCreateObject FCreate = nullptr;
};

}  // namespace tvcom
