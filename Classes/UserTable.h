// The player's saved record: an in-memory copy of the one row of user_table (the highest open
// round and the launch count). Each use makes a fresh one; `save` writes it back.
#pragma once
#include "engine/Sprite.h"

class UserTable : public eng::Sprite {
public:
    /// Reads the row; returns the record auto-released (null if it cannot be made).
    static UserTable* create();

    virtual int getNo() { return no; }
    virtual void setNo(int v) { no = v; }
    virtual int getVisitCnt() { return visit_cnt; }
    virtual void setVisitCnt(int v) { visit_cnt = v; }

    /// Reads `no` and `visit_cnt` of row 1; on failure (logged) the fields keep their values.
    void select();
    /// Writes both fields into row 1. A record whose row could not be read is not written
    /// (logged), so a failed read never replaces stored progress with zeros.
    void save();
    /// True once `select` has read the row.
    bool isLoaded() const { return loaded_; }

protected:
    UserTable();

    int no = 0;
    int visit_cnt = 0;

private:
    bool loaded_ = false;
};
