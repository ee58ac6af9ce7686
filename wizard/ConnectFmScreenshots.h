#pragma once
// The connection frames' part of the picture tour: each frame on a page of a wizard window
// of its own, filled with example settings (nothing is connected, read from or written to
// the registry store), the connection string editor, the SSH host key question and the
// new-database prompt. UI thread only; needs the global engine.
class TScreenshotDialogs;
class TScreenshotSession;

void WriteConnectionFrameScreenshots(TScreenshotSession& session, TScreenshotDialogs& dialogs);
