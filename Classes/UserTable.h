// The player's saved record: an in-memory copy of the one row of user_table (the highest open
// round and the launch count). Each use makes a fresh one; `save` writes back what was changed.
#pragma once
#include <functional>

#include "engine/Sprite.h"

class UserTable : public eng::Sprite {
public:
    /// Reads the row; returns the record auto-released (null if it cannot be made).
    static UserTable* create();

    virtual int getNo() { return no; }
    virtual void setNo(int v) {
        no = v;
        noChanged_ = true;
    }
    virtual int getVisitCnt() { return visit_cnt; }
    virtual void setVisitCnt(int v) {
        visit_cnt = v;
        visitCntChanged_ = true;
    }

    /// Reads `no` and `visit_cnt` of row 1, without waiting if another program holds the
    /// file; what waits to be written is counted in, so the record shows the raised progress.
    /// On a failed read (logged) it holds the row last known in this run, if any.
    /// A stored `no` is taken as a whole number within kMinNo..kMaxNo, and a stored launch
    /// count within 0..INT_MAX, whatever the file holds (NULL, text, out of range).
    void select();
    /// Writes the fields that were set since the read, and only those, into row 1. Neither
    /// value is ever lowered: another copy of the game may have raised it meanwhile. A record
    /// whose row could not be read is not written (logged), so a failed read never replaces
    /// stored progress with zeros. What cannot be written now (a busy, full or read-only file)
    /// is kept and written later.
    void save();
    /// True once `select` has read the row (or knows it from earlier in this run).
    bool isLoaded() const { return loaded_; }

    /// Stores that `round` was cleared: the next round opens if `round` was the newest open
    /// one. Also when the row could not be read: the rule is then applied in the file.
    void saveClear(int round);
    /// The highest open round after clearing `round` with `no` open.
    static int noAfterClear(int no, int round) { return no == round ? round + 1 : no; }
    /// Adds `n` to the stored launch count in one statement (any number of copies of the game
    /// count every launch); it stops at INT_MAX. Kept for later if it cannot be written now.
    static void addVisits(int n);

    /// Rounds 1 to `no` are open; 21 means all twenty have been cleared.
    static constexpr int kMinNo = 1;
    static constexpr int kMaxNo = 21;
    /// `v` brought into kMinNo..kMaxNo.
    static int clampNo(long long v);

    /// For tests: runs at the start of every save, between the read and the write, so that
    /// another connection can change the row at exactly that point. Empty: nothing runs.
    static void setBeforeSaveHook(std::function<void()> hook);

protected:
    UserTable();

    int no = 0;
    int visit_cnt = 0;

private:
    bool loaded_ = false;
    bool noChanged_ = false;
    bool visitCntChanged_ = false;
};
