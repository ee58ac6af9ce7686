#pragma once
// The class factories through which the product-neutral wizard frame makes project
// objects and project descriptors without naming a product's classes, and the project
// descriptor that writes a project's summary (the summary page, the select-project
// dialog). The wizard holds one factory; the objects it makes belong to the caller.
// UI thread only.
#include <memory>
#include <string>
#include <vector>

class TBaseProject;

// Where a descriptor writes: bold headers and indented lines.
class IProjectSummaryView {
 public:
  virtual ~IProjectSummaryView() = default;
  virtual void AddHeader(const std::string& text) = 0;
  virtual void AddLine(const std::string& text) = 0;
};

class TBaseProjectDescriptor {
 public:
  virtual ~TBaseProjectDescriptor() = default;
  virtual void Describe(const TBaseProject& project, IProjectSummaryView& writer) = 0;
};

// The summary of a migration project: connection type and source, destination, the tables
// to copy with their modes and keys, the SQL log file. Passwords inside the source's
// connection text are masked. Other projects produce no text.
class TMigrateProjectDescriptor : public TBaseProjectDescriptor {
 public:
  void Describe(const TBaseProject& project, IProjectSummaryView& writer) override;
};

class TBaseAppClassFactory {
 public:
  virtual ~TBaseAppClassFactory() = default;
  virtual std::unique_ptr<TBaseProject> CreateProject() const = 0;
  virtual std::unique_ptr<TBaseProjectDescriptor> CreateProjectDescriptor() const = 0;
};

// Migration projects (TProjectInfo) and their descriptor.
class TMigrateClassFactory : public TBaseAppClassFactory {
 public:
  std::unique_ptr<TBaseProject> CreateProject() const override;
  std::unique_ptr<TBaseProjectDescriptor> CreateProjectDescriptor() const override;
};

// The MySQL program's projects (TMyProjectInfo).
class TMyMigrateClassFactory : public TMigrateClassFactory {
 public:
  std::unique_ptr<TBaseProject> CreateProject() const override;
};

// Collects a summary as text lines: headers as they are with an empty line before every
// header but the first, lines indented by four blanks (tests and plain-text views).
class TSummaryText : public IProjectSummaryView {
 public:
  void AddHeader(const std::string& text) override;
  void AddLine(const std::string& text) override;
  std::string Text() const;  // lines joined by "\n"
  std::vector<std::string> Lines;
};
