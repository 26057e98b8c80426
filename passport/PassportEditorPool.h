#pragma once
// Hidden passport editors for a run over many passports (the export of the
// marked passports, the import of an archive): one editor per branch, made on
// the first passport of that branch and opened again on each next one, so that
// the tabs and section frames are built once per branch instead of once per
// passport. What each passport goes through is what a fresh editor does: the
// frames' Open and refresh on opening, and on Release every transaction the
// editor's frames still hold ends with a commit, as the editor's destruction
// would end it.
#include <QHash>
#include <functional>
#include <memory>

class TPassportEditForm;

class TPassportEditorPool {
public:
    using Creator = std::function<std::unique_ptr<TPassportEditForm>()>;
    // creator: makes one hidden editor (null: CreateForm<TPassportEditForm>).
    explicit TPassportEditorPool(Creator creator = {});
    ~TPassportEditorPool();

    // The editor of the passport's branch, opened on the passport (SetId). A
    // failure of the opening, also a section frame that could not open on the
    // passport, is raised and the editor is not kept.
    TPassportEditForm* Open(int passportId);
    // Ends the passport's work in the editor: every active transaction of the
    // editor and its frames commits (a failure is logged and rolled back).
    void Release(TPassportEditForm* editor);
    // Destroys the editor instead of keeping it (after a failure, so that the
    // next passport of its branch gets a new one).
    void Discard(TPassportEditForm* editor);

private:
    int branchOf(int passportId) const;

    Creator creator_;
    QHash<int, std::shared_ptr<TPassportEditForm>> editors_; // by branch
};
