/*
 * Implements the server-side part of the metadata model: login prompts, users with their grants,
 * hosts, small item collections, and reports that may be kept as files. Several setters mark or
 * record a change when the value differs, while the Assign methods mostly copy fields directly.
 * Users and grants are read with a loading flag set on their collection, which the items look up
 * so that loaded values don't count as edits. File reports turn their recorded changes into file
 * operations in the directory of a connected database before the base class completes them.
 */
#include "BaseMetaServer.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "BaseMetaDatabase.h"
#include "TextUtils.h"

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------
// Login hooks

namespace {
TMetaLoginDialog& LoginDialog() {
  static TMetaLoginDialog dialog;
  return dialog;
}
THostLoginHook& HostLoginHook() {
  static THostLoginHook hook;
  return hook;
}
}  // namespace

void SetMetaLoginDialog(TMetaLoginDialog dialog) {
  LoginDialog() = std::move(dialog);
}
void SetHostLoginHook(THostLoginHook hook) {
  HostLoginHook() = std::move(hook);
}

// Both strings are passed by reference, so the dialog can show a proposed user and write back what
// was entered. A dialog that isn't set is an error, not a cancelled login.
bool ShowMetaLoginDialog(const std::string& title, std::string& userName, std::string& password) {
  if (!LoginDialog())
    throw Exception("Login to \"" + title + "\" asks for a user name and password, but no login dialog is available");
  return LoginDialog()(title, userName, password);
}

// ---------------------------------------------------------------------------------------
// Users and grants

TPersistent* TMetaUsers::GetOwner() const {
  return nullptr;
}
TMetaUser* TMetaUsers::Add() {
  return static_cast<TMetaUser*>(AddNew());
}
TMetaUser* TMetaUsers::GetItem(int index) const {
  return static_cast<TMetaUser*>(TCollection::GetItem(index));
}

// Item setters called during Load see the flag through IsLoading, so filling the list does not
// mark the users as modified.
void TMetaUsers::Refresh() {
  WithFlagSet(FLoading, [this] { Load(); });
}

void TMetaUsers::Assign(const TPersistent& source) {
  if (auto* src = dynamic_cast<const TMetaUsers*>(&source))
    CopyCollectionItems(*this, *src);
  else
    TCollection::Assign(source);
}

std::unique_ptr<TMetaGrants> TMetaUser::CreateGrants() {
  return std::make_unique<TMetaGrants>(this, TMetaItemClass::Of<TMetaGrant>());
}

// Created on first use through CreateGrants and owned by the user from then on.
TMetaGrants& TMetaUser::Grants() {
  if (!FGrants) FGrants = CreateGrants();
  return *FGrants;
}

void TMetaUser::SetName(const std::string& value) {
  if (value == FName) return;
  FName = value;
  if (!IsLoading()) Modified = true;
}

// A user is loading when its own flag is set or while the collection that holds it is being read.
bool TMetaUser::IsLoading() const {
  if (Loading) return true;
  auto* users = dynamic_cast<TMetaUsers*>(Collection());
  return users && users->Loading();
}

void TMetaUser::Assign(const TPersistent& source) {
  auto* src = dynamic_cast<const TMetaUser*>(&source);
  if (!src) {
    TCollectionItem::Assign(source);
    return;
  }
  // Writes the field directly, because SetName could mark the copy as modified.
  FName = src->FName;
  Password = src->Password;
  // Grants() is not const because it may create the collection, hence the cast; copying a user
  // without grants leaves an empty collection in both.
  Grants().Assign(const_cast<TMetaUser*>(src)->Grants());
  Loading = src->Loading;
}

TMetaGrant* TMetaGrants::Add() {
  return static_cast<TMetaGrant*>(AddNew());
}
TMetaGrant* TMetaGrants::GetItem(int index) const {
  return static_cast<TMetaGrant*>(TCollection::GetItem(index));
}

std::string TMetaGrants::GetSQL() const {
  std::string result;
  for (int i = 0; i < Count(); ++i) {
    std::string text = GetItem(i)->GetSQL();
    if (text.empty()) continue;
    result += text;
    if (i < Count() - 1) result += "\r\n";
  }
  return result;
}

void TMetaGrants::Apply() {
  WithFlagSet(FApplying, [this] { DoApply(); });
}

void TMetaGrants::Refresh() {
  WithFlagSet(FLoading, [this] { Load(); });
}

void TMetaGrants::Assign(const TPersistent& source) {
  if (auto* src = dynamic_cast<const TMetaGrants*>(&source))
    CopyCollectionItems(*this, *src);
  else
    TCollection::Assign(source);
}

TMetaUser* TMetaGrant::GetUser() const {
  auto* grants = dynamic_cast<TMetaGrants*>(Collection());
  return grants ? grants->User() : nullptr;
}

// Asks the grants collection first, then the user, who in turn asks the users collection. A grant
// outside a collection is not loading.
bool TMetaGrant::IsLoading() const {
  auto* grants = dynamic_cast<TMetaGrants*>(Collection());
  if (!grants) return false;
  return grants->Loading() || (grants->User() && grants->User()->IsLoading());
}

void TMetaGrant::SetObjectName(const std::string& value) {
  if (value == FObjectName) return;
  FObjectName = value;
  // Unlike the user's name setter, this also clears the flag when a different value arrives during
  // loading.
  Modified = !IsLoading();
}

void TMetaGrant::Assign(const TPersistent& source) {
  auto* src = dynamic_cast<const TMetaGrant*>(&source);
  if (!src) {
    TCollectionItem::Assign(source);
    return;
  }
  FObjectName = src->FObjectName;
  Modified = src->GetModified();
}

// ---------------------------------------------------------------------------------------
// THost

int32_t THost::QueryInterface(const std::string& iid, void** obj) {
  // A null obj is accepted, for callers who only ask whether the interface exists.
  void* entry = GetInterfaceEntry(iid);
  if (obj) *obj = entry;
  return entry ? kS_OK : kE_NOINTERFACE;
}

void* THost::GetInterfaceEntry(const std::string&) {
  return nullptr;
}

void THost::SetUserName(const std::string& value) {
  if (value != FUserName) FUserName = value;
}
void THost::SetHostName(const std::string& value) {
  if (value != FHostName) FHostName = value;
}
void THost::SetPassword(const std::string& value) {
  if (value != FPassword) FPassword = value;
}

// The collection is made on first use. If CreateUsers returns null, this throws and stores
// nothing, so the next call tries again.
TMetaUsers& THost::Users() {
  if (!FUsers) FUsers = CreateUsers();
  if (!FUsers) throw Exception("Host \"" + GetHostName() + "\" made no users collection");
  return *FUsers;
}

void THost::Refresh() {
  Users().Refresh();
}

// Only settles the login; no connection is opened here. A host hook, if set, replaces the dialog
// completely. Name and password are stored only after the dialog is accepted, so cancelling keeps
// the old ones.
bool THost::Connect() {
  if (!GetLoginPrompt()) return true;
  if (HostLoginHook()) return HostLoginHook()(*this);
  std::string user = FUserName, password;
  if (!ShowMetaLoginDialog(GetHostName(), user, password)) return false;
  SetUserName(user);
  SetPassword(password);
  return true;
}

void THost::Disconnect() {
  // Tests the field instead of calling Users(), which would create a collection just to empty it.
  if (FUsers) FUsers->Clear();
}

void THost::GetDatabaseNames(TStringList&) {}

// ---------------------------------------------------------------------------------------
// Variables, processes, to-do items

void TVariable::Assign(const TPersistent& source) {
  auto* src = dynamic_cast<const TVariable*>(&source);
  if (!src) {
    TCollectionItem::Assign(source);
    return;
  }
  FValue = src->FValue;
  FName = src->FName;
}

void TVariables::Assign(const TPersistent& source) {
  if (auto* src = dynamic_cast<const TVariables*>(&source))
    CopyCollectionItems(*this, *src);
  else
    TCollection::Assign(source);
}

void TProcesses::Assign(const TPersistent& source) {
  if (auto* src = dynamic_cast<const TProcesses*>(&source))
    CopyCollectionItems(*this, *src);
  else
    TCollection::Assign(source);
}

// The table is built once and shared. Priority is 16 bits wide but published as a 32-bit integer,
// so values must lie between -32768 and 32767.
const TPropTable* TToDoItem::Published() const {
  static const TPropTable table(nullptr, {
                                             Prop::Integer<TToDoItem>(
                                                 "Priority", [](const TToDoItem& o) { return int32_t(o.Priority); },
                                                 [](TToDoItem& o, int32_t v) { o.Priority = static_cast<int16_t>(v); }),
                                             Prop::String<TToDoItem>("ObjectName", &TToDoItem::ObjectName),
                                             Prop::String<TToDoItem>("Action", &TToDoItem::Action),
                                             Prop::String<TToDoItem>("UserName", &TToDoItem::UserName),
                                             Prop::String<TToDoItem>("Category", &TToDoItem::Category),
                                         });
  return &table;
}

void TToDoItem::Assign(const TPersistent& source) {
  auto* src = dynamic_cast<const TToDoItem*>(&source);
  if (!src) {
    TCollectionItem::Assign(source);
    return;
  }
  Priority = src->Priority;
  ObjectName = src->ObjectName;
  Category = src->Category;
  UserName = src->UserName;
  Action = src->Action;
}

// ---------------------------------------------------------------------------------------
// UDFs

void TMetaUDF::SetLibName(const std::string& value) {
  if (value == FLibName) return;
  FLibName = value;
  AddModification(mk::Altered);
}

void TMetaUDF::Assign(const TPersistent& source) {
  TMetaItem::Assign(source);
  if (auto* src = dynamic_cast<const TMetaUDF*>(&source)) FLibName = src->FLibName;
}

void TMetaUDFs::Assign(const TPersistent& source) {
  if (auto* src = dynamic_cast<const TMetaUDFs*>(&source))
    CopyCollectionItems(*this, *src);
  else
    TMetaItemsCollection::Assign(source);
}

// ---------------------------------------------------------------------------------------
// Report files

std::string ReportFileExt(char kind) {
  if (kind == kReportFrf) return ".frf";
  if (kind == kReportFrp) return ".frp";
  return {};
}

// Joins folder, name and extension: /r, daily and .frf give /r/daily.frf, as does /r/ with its
// slash. The name must be a single path component, which keeps the file directly in the folder;
// ".." is refused even inside a..b.
std::string ReportFileName(const std::string& folder, const std::string& name, const std::string& ext) {
  const char* why = nullptr;
  if (name.empty())
    why = "the name is empty";
  else if (name.find('\0') != std::string::npos)
    why = "the name holds a NUL character";
  else if (name.find_first_of("/\\") != std::string::npos)
    why = "the name holds a path separator";
  else if (name.find("..") != std::string::npos)
    why = "the name holds \"..\"";
  if (why) throw EFileReport("Invalid report name \"" + name + "\": " + why);
  std::string result = folder;
  if (!result.empty() && result.back() != '/') result += '/';
  return result + name + ext;
}

namespace {

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Percent-encodes a path for a .trashinfo Path= line.
std::string TrashPathEncode(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Unsigned, so bytes above 127 give valid arguments for isalnum and valid table indices. A
  // space, 0x20, becomes %20: the high four bits pick '2', the low four '0'.
  for (unsigned char c : path) {
    if (isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
      out += static_cast<char>(c);
    else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Moves a file to the desktop's trash (freedesktop.org layout under $XDG_DATA_HOME);
// answers 0 on success, else an errno value.
int MoveToTrash(const std::string& file) {
  std::string dataHome;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
    dataHome = x;
  else if (const char* h = std::getenv("HOME"); h && *h)
    dataHome = std::string(h) + "/.local/share";
  else
    return ENOENT;
  const fs::path trash = fs::path(dataHome) / "Trash";
  std::error_code ec;
  fs::create_directories(trash / "files", ec);
  fs::create_directories(trash / "info", ec);
  if (ec) return ec.value() ? ec.value() : EIO;
  const std::string absolute = fs::absolute(file, ec).string();
  const std::string base = fs::path(file).filename().string();
  for (int n = 0; n < 1000; ++n) {
    const std::string entry = n == 0 ? base : base + "." + std::to_string(n);
    const std::string info = (trash / "info" / (entry + ".trashinfo")).string();
    // O_EXCL makes creating the info file the reservation of the name. If daily.frf is taken, open
    // fails with EEXIST and daily.frf.1 is tried next, up to .999; other errors end the attempt.
    int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    char when[32];
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S", &tm);
    const std::string text = "[Trash Info]\nPath=" + TrashPathEncode(absolute) + "\nDeletionDate=" + when + "\n";
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    const std::string target = (trash / "files" / entry).string();
    // The name was free among the info files, but the files folder may still hold a file of that
    // name, which rename would replace.
    int err = !written ? EIO : FileExists(target) ? EEXIST : 0;
    if (err == 0 && ::rename(file.c_str(), target.c_str()) != 0) {
      err = errno;
      if (err == EXDEV) {  // trash on another file system: copy, then remove the original
        std::error_code cec;
        // The original is removed only after a successful copy. If either step fails, the copy is
        // deleted and the report stays where it was.
        if (fs::copy_file(file, target, fs::copy_options::none, cec) && ::unlink(file.c_str()) == 0) {
          err = 0;
        } else {
          err = cec ? cec.value() : errno;
          ::unlink(target.c_str());
        }
      }
    }
    // Without the moved file its info record would describe nothing, so a failure takes the record
    // back.
    if (err != 0) ::unlink(info.c_str());
    return err;
  }
  return EEXIST;
}

// Renames without replacing an existing file (as MoveFile does).
bool MoveFileNoReplace(const std::string& from, const std::string& to) {
  // EINVAL and ENOSYS can mean that the file system or kernel lacks the no-replace flag; other
  // errors, such as an existing target, are final. The fallback tests for the target itself,
  // because plain rename would replace it.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (FileExists(to)) return false;
  return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TMetaReport

TMetaReport::TMetaReport() : FContent(std::make_unique<TMemoryStream>()) {}

TMetaReport::~TMetaReport() = default;

// False means that there is no manager database or that it is not connected. True can still come
// with an empty directory.
bool TMetaReport::ReportDir(std::string& dir) const {
  auto* db = dynamic_cast<TManagerDatabase*>(GetDatabase());
  if (!db || !db->GetConnected()) return false;
  dir = db->ReportDir;
  return true;
}

void TMetaReport::EnsureReportDir(const std::string& dir) const {
  if (dir.empty()) return;
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir)) throw EFileReport("Can't create report directory: \"" + dir + "\".");
}

// A file that is already gone counts as done. An existing one goes to the trash, from where it can
// be recovered.
void TMetaReport::DeleteReportFile() {
  std::string dir;
  if (!IsFileReport() || !ReportDir(dir)) return;
  const std::string file = ReportFileName(dir, GetName(), ReportFileExt(ReportKind));
  if (!FileExists(file)) return;
  if (MoveToTrash(file) != 0) throw EFileReport("Can't delete report \"" + GetName() + "\".");
}

void TMetaReport::Assign(const TPersistent& source) {
  if (auto* src = dynamic_cast<const TMetaReport*>(&source)) {
    ReportKind = src->ReportKind;
    FContent->Clear();
    const std::string bytes = src->FContent->DataString();
    FContent->WriteString(bytes);
    FContent->SetPosition(0);
  }
  TMetaItem::Assign(source);
}

void TMetaReport::DoRefresh() {
  if (!IsFileReport()) {
    TMetaItem::DoRefresh();
    return;
  }
  // The old content is dropped first, so a report that can't be read, for lack of a connection or
  // a file, ends up empty and not stale.
  FContent->Clear();
  std::string dir;
  if (!ReportDir(dir)) return;
  const std::string file = ReportFileName(dir, GetName(), ReportFileExt(ReportKind));
  if (!FileExists(file)) throw EFileReport("Report file \"" + file + "\" doesn't exist.");
  FContent->LoadFromFile(file);
  TMetaItem::DoRefresh();
}

// Works on the files first and calls the base class last, so an exception on the way leaves the
// base step undone. Without a connected manager database it returns early and the changes stay
// pending.
void TMetaReport::ApplyChanges() {
  if (!GetModified() || !IsFileReport()) {
    TMetaItem::ApplyChanges();
    return;
  }
  std::string dir;
  if (!ReportDir(dir)) return;
  const std::string ext = ReportFileExt(ReportKind);
  const std::string newFile = ReportFileName(dir, GetName(), ext);
  TModifyList& changes = ChangeList();
  if (changes.HasKind(mk::Dropped)) {
    DeleteReportFile();
  } else {
    // The rename goes before the writing: writing first would create the new file, and the rename,
    // which never replaces one, would then fail.
    if (changes.HasKind(mk::Rename)) {
      const std::string oldFile = ReportFileName(dir, GetOldName(), ext);
      // A name changed and changed back gives the same path, which the no-replace rename would
      // refuse.
      if (oldFile != newFile) {
        EnsureReportDir(dir);
        if (!MoveFileNoReplace(oldFile, newFile)) throw EFileReport("Can't rename report \"" + GetOldName() + "\".");
      }
    }
    if (changes.HasKind(mk::Altered) || changes.HasKind(mk::Created)) {
      EnsureReportDir(dir);
      // Written beside the file and moved over it, so a failed write keeps the old report.
      const std::string temp = newFile + ".tmp";
      // The stream is local to this block, so it is closed before the rename below. Failure to
      // create the file becomes EFileReport; other exceptions pass on unchanged once the temporary
      // file is removed.
      try {
        TFileStream out(temp, fmCreate, 0666);
        out.WriteBuffer(FContent->Memory(), FContent->Size());
        out.Flush();
      } catch (const EFCreateError& e) {
        ::unlink(temp.c_str());
        throw EFileReport("Can't save report \"" + GetName() + "\".\r\n" + e.Message());
      } catch (...) {
        ::unlink(temp.c_str());
        throw;
      }
      if (::rename(temp.c_str(), newFile.c_str()) != 0) {
        // Taken before unlink, which may overwrite errno.
        const std::string why = std::strerror(errno);
        ::unlink(temp.c_str());
        throw EFileReport("Can't save report \"" + GetName() + "\".\r\n" + why);
      }
    }
  }
  TMetaItem::ApplyChanges();
}

// Setting the flag also records Altered, since ApplyChanges writes the content only for altered or
// created reports.
void TMetaReport::SetModified(bool value) {
  TMetaItem::SetModified(value);
  if (value) AddModification(mk::Altered);
}

void TMetaReport::BeforeDestruction() {
  const bool drop = DropOnDestroy;
  TMetaItem::BeforeDestruction();
  if (drop && IsFileReport()) DeleteReportFile();
}

// Name and kind must both match, so reports of different kinds can share a name. Unless the
// collection is case-sensitive, both names are lowercased before comparing.
TMetaReport* TMetaReports::FindReport(const std::string& name, char kind) {
  RefreshIfNeeded();
  const bool exact = IsCaseSensitive();
  for (int i = 0; i < Count(); ++i) {
    TMetaReport* r = GetItem(i);
    const std::string n = r->GetName();
    const bool same = exact ? n == name : Utf8Lower(n) == Utf8Lower(name);
    if (same && r->ReportKind == kind) return r;
  }
  return nullptr;
}
