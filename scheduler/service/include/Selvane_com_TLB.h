#pragma once
// The client side of Selvane's automation library (libSelvane_com.so), a product of the
// maker that is not part of this system: what the scheduler calls to run a saved Selvane
// project. The library follows the maker's conventions of Tarvosk_com (reference-counted
// interfaces, UTF-8 texts, HRESULT answers, one exported factory function); its members
// stand in the order of the product's type library.
#include <cstdint>

#include "Tarvosk_com_TLB.h"

namespace slvcom {

using tvcom::HRESULT;
using tvcom::IRefCounted;
using tvcom::ITvText;

constexpr const char* kIID_ISelvaneCOM = "AE54A4CA-7533-4ECC-9DDD-BC20838A053B";
constexpr const char* kIID_ISelvaneCOMEvents = "1ED51E96-8ADA-4CDE-86FD-FE73263528C8";
constexpr const char* kCLSID_SelvaneCOM = "A33EC028-66B5-4FEF-B221-4D54401A555E";
constexpr const char* kLibraryFileName = "libSelvane_com.so";
constexpr const char* kFactoryName = "SelvaneCOM_CreateObject";

class ISelvaneCOMEvents : public IRefCounted {
 public:
  virtual HRESULT OnWriteMsg(const char* msg) = 0;
  virtual HRESULT OnStartImport(int32_t tableCount) = 0;
  virtual HRESULT OnTableFinish() = 0;

 protected:
  ~ISelvaneCOMEvents() = default;
};

class ISelvaneCOM : public IRefCounted {
 public:
  virtual HRESULT Execute(const char* projectFile, const char* logFile, bool appendLogFile) = 0;
  virtual HRESULT SignalAborted() = 0;
  virtual HRESULT GetRecentProjects(ITvText** list) = 0;
  virtual HRESULT GetResultCode(int32_t* code) = 0;
  virtual HRESULT GetResultMsg(ITvText** msg) = 0;
  virtual HRESULT Advise(ISelvaneCOMEvents* sink, uint32_t* cookie) = 0;
  virtual HRESULT Unadvise(uint32_t cookie) = 0;
  virtual HRESULT GetErrorInfo(ITvText** description) = 0;

 protected:
  ~ISelvaneCOM() = default;
};

}  // namespace slvcom
