#pragma once
// The client side of Brevik's automation library (libBrevik_com.so), the maker's export
// product, which is not part of this system: what the scheduler calls to run a saved
// export project. The maker's conventions of Tarvosk_com apply (reference-counted
// interfaces, UTF-8 texts, HRESULT answers, one exported factory function); its members
// stand in the order of the product's type library.
#include <cstdint>

#include "Tarvosk_com_TLB.h"

namespace brvcom {

using tvcom::HRESULT;
using tvcom::IRefCounted;
using tvcom::ITvText;

constexpr const char* kIID_ICorvaneBrevik = "555938EC-051B-447E-A50C-5A6BBBC5B0D9";
constexpr const char* kIID_ICorvaneBrevikEvents = "DCA86342-3BB8-48BA-9205-BF5DFD34CF6D";
constexpr const char* kCLSID_CorvaneBrevik = "A0DC5D1F-5B77-40E9-B0F9-E1FDF77794B7";
constexpr const char* kLibraryFileName = "libBrevik_com.so";
constexpr const char* kFactoryName = "CorvaneBrevik_CreateObject";

class ICorvaneBrevikEvents : public IRefCounted {
 public:
  virtual HRESULT OnWriteMsg(const char* msg) = 0;
  virtual HRESULT OnStartExport(int32_t objectCount) = 0;
  virtual HRESULT OnStartObject(const char* objectName) = 0;
  virtual HRESULT OnFinishObject(const char* objectName) = 0;

 protected:
  ~ICorvaneBrevikEvents() = default;
};

class ICorvaneBrevik : public IRefCounted {
 public:
  // Runs an export project; reserved is always 0.
  virtual HRESULT Execute(const char* projectFile, const char* logFile, int32_t reserved) = 0;
  virtual HRESULT GetRecentProjects(ITvText** list) = 0;
  virtual HRESULT Abort() = 0;
  virtual HRESULT GetResultCode(int32_t* code) = 0;
  virtual HRESULT GetResultMsg(ITvText** msg) = 0;
  virtual HRESULT Advise(ICorvaneBrevikEvents* sink, uint32_t* cookie) = 0;
  virtual HRESULT Unadvise(uint32_t cookie) = 0;
  virtual HRESULT GetErrorInfo(ITvText** description) = 0;

 protected:
  ~ICorvaneBrevik() = default;
};

}  // namespace brvcom
