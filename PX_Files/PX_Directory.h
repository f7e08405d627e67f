// PX_Directory: a folder (path ending with a backslash) through which files and sub-folders are
// found, created and entered. A name without extension that is missing is looked for as the
// shortcut "name.lnk" as well. Answers PX_FileErr codes; creation failures are always 5 and show
// the permission notice "<maker> Error 1" once per process. Not for concurrent use of one object.
#pragma once

#include "PX_Files/PX_File.h"
#include "PX_Files/PX_FileObject.h"

class PX_Directory : public PX_FileObject {
public:
    PX_Directory();                               // empty path, to be set by a folder function
    explicit PX_Directory(const PX_String& path); // must not be empty

    using PX_FileObject::exists;
    // True when path + name exists; `isFolder` (optional) receives whether it is a folder.
    bool exists(const PX_String& name, bool* isFolder = nullptr);
    PX_FileErr createSubdirectory(const PX_String& name);
    // 0 and the path extended when name is a folder; 80 when it is something else; when
    // missing, 2 or (create) the folder is made and entered.
    PX_FileErr enterSubdirectory(const PX_String& name, bool create);
    PX_FileErr createAndEnterSubdirectory(const PX_String& name);
    // Creates path + name (CREATE_ALWAYS with overwrite, else CREATE_NEW) and closes it at once;
    // `file` then names it. Any failure answers 5.
    PX_FileErr createFile(const PX_String& name, PX_File& file, bool overwrite);
    // `file` names path + name when something not a folder is there (or only name.lnk); a folder
    // answers 2; nothing answers 2 or, with create, createFile without overwrite.
    PX_FileErr getFile(const PX_String& name, PX_File& file, bool create);
    PX_FileErr moveToParent();

private:
    void ensureSeparator();
    PX_String fullPath(const PX_String& name) const;
};
