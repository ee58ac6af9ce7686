#pragma once
// File-backed stand-in for the Windows registry. Each root key is one text file in the
// user's store folder ($XDG_CONFIG_HOME/Tarvosk-registry/<ROOT>.reg, folder 0700, files
// 0600), holding keys by the same paths as on Windows ("Software\Orlanek\Tarvosk") with
// typed values. Key and value names compare without letter case; subkeys list in
// alphabetical order, values in creation order.
//
// TRegistry works like Delphi's: a root key, one current key opened by OpenKey (a path
// beginning with "\" is absolute, otherwise it is relative to the current key), and typed
// Read/Write calls on the current key. Every change is written at once: under an exclusive
// lock the file is read again, the change is applied and the file is replaced atomically
// (temporary file + rename), so changes of other processes are kept. BeginUpdate/EndUpdate
// gather many changes into one rewrite. A TRegistry object belongs to one thread; several
// objects and processes may use the same store.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Exception.h"

enum class TRootKey { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig };
inline constexpr TRootKey HKEY_CLASSES_ROOT = TRootKey::ClassesRoot;
inline constexpr TRootKey HKEY_CURRENT_USER = TRootKey::CurrentUser;
inline constexpr TRootKey HKEY_LOCAL_MACHINE = TRootKey::LocalMachine;
inline constexpr TRootKey HKEY_USERS = TRootKey::Users;
inline constexpr TRootKey HKEY_CURRENT_CONFIG = TRootKey::CurrentConfig;

enum class TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary, rdMultiString, rdInt64 };

// One typed value. rdString/rdExpandString use Text, rdInteger/rdInt64 Number (rdInteger
// holds 32 bits), rdBinary Bytes, rdMultiString Lines.
struct TRegValue {
  TRegDataType Type = TRegDataType::rdUnknown;
  std::string Text;
  int64_t Number = 0;
  std::vector<uint8_t> Bytes;
  std::vector<std::string> Lines;

  static TRegValue String(std::string s, bool expand = false);
  static TRegValue Integer(int32_t v);
  static TRegValue Int64(int64_t v);
  static TRegValue Binary(std::vector<uint8_t> b);
  static TRegValue MultiString(std::vector<std::string> lines);
  bool operator==(const TRegValue& o) const;
};

// A failed registry operation: message names the root, key, value or store file.
class ERegistryException : public Exception {
 public:
  using Exception::Exception;
};

// The store itself failed: a damaged file, or one that cannot be read, locked or written.
class ERegistryStoreError : public ERegistryException {
 public:
  using ERegistryException::ERegistryException;
};

class TRegistry {
 public:
  explicit TRegistry(TRootKey root = HKEY_CURRENT_USER);
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;
  // Writes changes still gathered by an unfinished BeginUpdate (errors cannot be reported
  // from here; call EndUpdate to see them).
  ~TRegistry();

  TRootKey RootKey() const { return FRoot; }
  // Closes the current key and switches to another root.
  void SetRootKey(TRootKey root);

  // Opens the key as the current one; with canCreate missing keys are created. False when
  // it does not exist (and may not be created).
  bool OpenKey(const std::string& key, bool canCreate);
  // Opens an existing key for reading only; writes on it raise.
  bool OpenKeyReadOnly(const std::string& key);
  void CloseKey();
  bool HasCurrentKey() const { return FHasCurrent; }
  // The current key's path from the root without a leading "\" ("Software\Orlanek").
  std::string CurrentPath() const;

  bool KeyExists(const std::string& key);
  // Creates the key (and missing parents) without opening it; true when it exists afterwards.
  bool CreateKey(const std::string& key);
  // Deletes the key with everything below it; false when it did not exist.
  bool DeleteKey(const std::string& key);

  // Operations on the current key (the root when none is open).
  bool ValueExists(const std::string& name);
  bool DeleteValue(const std::string& name);
  TRegDataType GetDataType(const std::string& name);
  std::vector<std::string> GetKeyNames();
  std::vector<std::string> GetValueNames();
  bool HasSubKeys();

  std::optional<TRegValue> ReadValue(const std::string& name);
  void WriteValue(const std::string& name, const TRegValue& value);

  // Typed reads: a missing value gives "" for strings and raises for the others; a value of
  // another type raises ERegistryException.
  std::string ReadString(const std::string& name);
  int32_t ReadInteger(const std::string& name);
  int64_t ReadInt64(const std::string& name);
  bool ReadBool(const std::string& name);     // an integer value, non-zero is true
  double ReadFloat(const std::string& name);  // a binary value of 8 bytes
  std::vector<uint8_t> ReadBinaryData(const std::string& name);
  std::vector<std::string> ReadMultiString(const std::string& name);

  void WriteString(const std::string& name, const std::string& value);
  void WriteExpandString(const std::string& name, const std::string& value);
  void WriteInteger(const std::string& name, int32_t value);
  void WriteInt64(const std::string& name, int64_t value);
  void WriteBool(const std::string& name, bool value);
  void WriteFloat(const std::string& name, double value);
  void WriteBinaryData(const std::string& name, const std::vector<uint8_t>& value);
  void WriteMultiString(const std::string& name, const std::vector<std::string>& lines);

  // Changes between BeginUpdate and the matching EndUpdate are written in one rewrite at
  // EndUpdate, which raises when the store cannot be written.
  void BeginUpdate();
  void EndUpdate();
  // Drops every change gathered since the outermost BeginUpdate and ends the update.
  void CancelUpdate();

  // The store folder and the file of one root key.
  static std::string StoreFolder();
  static std::string StoreFile(TRootKey root);
  static std::string RootKeyName(TRootKey root);

  struct Impl;

 private:
  std::vector<std::string> Resolve(const std::string& key) const;
  void RequireWritable(const std::string& what) const;
  std::string Where(const std::string& name) const;

  TRootKey FRoot;
  bool FHasCurrent = false;
  bool FReadOnly = false;
  std::vector<std::string> FCurrent;
  int FUpdateCount = 0;
  std::unique_ptr<Impl> FImpl;
};
