// Who may write the settings file and what its lock carries from it, by the
// settings file's mode and access control list.
#include "lock_rights.h"

#include <grp.h>
#include <linux/posix_acl.h>
#include <pwd.h>

#include <set>

#include "i18n/i18n.h"

namespace {

// The user's groups: the primary one and those the group database lists.
std::vector<gid_t> groups_of(uid_t user)
{
    const passwd* entry = getpwuid(user);
    if (entry == nullptr)
        return {};
    // Copied because getpwuid returns static storage that a later lookup may overwrite.
    const std::string name = entry->pw_name;
    const gid_t primary = entry->pw_gid;
    std::vector<gid_t> groups(64);
    int count = static_cast<int>(groups.size());
    while (getgrouplist(name.c_str(), primary, groups.data(), &count) < 0) {
        // On failure getgrouplist normally leaves the needed number in count. Where it does not
        // exceed the present size, doubling (64 to 128) makes sure the next try has more room.
        if (count <= static_cast<int>(groups.size()))
            count = static_cast<int>(groups.size()) * 2;
        groups.resize(static_cast<std::size_t>(count));
    }
    groups.resize(static_cast<std::size_t>(count));
    return groups;
}

bool member(const std::vector<gid_t>& groups, gid_t group)
{
    for (gid_t g : groups) {
        if (g == group)
            return true;
    }
    return false;
}

// Through a list: the named user's entry, else the owning group's and named
// groups' entries, each limited by the mask.
bool acl_lets_write(uid_t user, const file_rights& settings)
{
    // Without a mask entry all bits stay set, so nothing is limited. The mask is looked up in a
    // loop of its own because it stands after the entries it limits.
    std::uint16_t mask = ACL_READ | ACL_WRITE | ACL_EXECUTE;
    for (const acl_entry& e : settings.acl) {
        if (e.tag == ACL_MASK)
            mask = e.perm;
    }
    const bool masked_write = (mask & ACL_WRITE) != 0;
    std::vector<gid_t> groups;
    bool groups_read = false;
    for (const acl_entry& e : settings.acl) {
        const bool writes = (e.perm & ACL_WRITE) != 0 && masked_write;
        // A named user's entry decides alone, even when it refuses and a group would allow. This
        // relies on the kernel's order, in which named users come before the groups.
        if (e.tag == ACL_USER && e.id == user)
            return writes;
        if ((e.tag == ACL_GROUP_OBJ || e.tag == ACL_GROUP) && writes) {
            // The group database is asked at most once, and only when some group entry grants
            // writing.
            if (!groups_read) {
                groups = groups_of(user);
                groups_read = true;
            }
            if (member(groups, e.tag == ACL_GROUP_OBJ ? settings.st.st_gid : e.id))
                return true;
        }
    }
    // The owner's and others' entries are not looked at here: may_write has answered for both
    // before it calls.
    return false;
}

} // namespace

bool may_write(uid_t user, const file_rights& settings)
{
    if (user == 0 || user == settings.st.st_uid || (settings.st.st_mode & S_IWOTH) != 0)
        return true;
    // With an extended list, the mode's group bits show the mask and not the owning group's
    // rights, so the plain test below holds only without a list.
    if (!settings.acl.empty())
        return acl_lets_write(user, settings);
    return (settings.st.st_mode & S_IWGRP) != 0 && member(groups_of(user), settings.st.st_gid);
}

namespace {

// Who the settings file's rights let write, entry by entry (the mask applied).
struct writers {
    bool owner = false;     // the file's owner, by the owner's own bits
    std::set<uid_t> users;  // named users
    std::set<gid_t> groups; // the file's group and named groups
    bool others = false;    // everybody
};

writers writers_of(const file_rights& settings)
{
    writers w;
    if (settings.acl.empty()) {
        w.owner = (settings.st.st_mode & S_IWUSR) != 0;
        if ((settings.st.st_mode & S_IWGRP) != 0)
            w.groups.insert(settings.st.st_gid);
        w.others = (settings.st.st_mode & S_IWOTH) != 0;
        return w;
    }
    std::uint16_t mask = ACL_READ | ACL_WRITE | ACL_EXECUTE;
    for (const acl_entry& e : settings.acl) {
        if (e.tag == ACL_MASK)
            mask = e.perm;
    }
    for (const acl_entry& e : settings.acl) {
        const bool writes = (e.perm & ACL_WRITE) != 0;
        // The mask limits named users and all group entries, but not the owner or others. A group
        // entry of 6 under a mask of 4 therefore adds no writer.
        const bool masked = writes && (mask & ACL_WRITE) != 0;
        if (e.tag == ACL_USER_OBJ)
            w.owner = writes;
        else if (e.tag == ACL_USER && masked)
            w.users.insert(e.id);
        else if (e.tag == ACL_GROUP_OBJ && masked)
            w.groups.insert(settings.st.st_gid);
        else if (e.tag == ACL_GROUP && masked)
            w.groups.insert(e.id);
        else if (e.tag == ACL_OTHER)
            w.others = writes;
    }
    return w;
}

} // namespace

lock_access lock_access_for(const file_rights& settings, uid_t lock_owner, gid_t lock_group)
{
    writers w = writers_of(settings);
    // The lock's owner stands where the settings file's owner stood; where
    // they differ, the lock's owner is a writer (a lock of anybody else is
    // refused) and the settings file's owner gets an entry of its own.
    const bool owner_bit = lock_owner == settings.st.st_uid ? w.owner : true;
    if (lock_owner != settings.st.st_uid && w.owner)
        w.users.insert(settings.st.st_uid);
    // The lock's owner is covered by the owner entry and needs no named one.
    w.users.erase(lock_owner);
    // The erase also answers whether the lock's group is a writer; what stays in the set needs
    // named entries.
    const bool group_reads = w.groups.erase(lock_group) > 0;
    lock_access access;
    access.mode = (owner_bit ? S_IRUSR : 0) | (group_reads ? S_IRGRP : 0) | (w.others ? S_IROTH : 0);
    // Settings of mode 0664 with the same owner and group for the lock end here with 0440. Were
    // the lock's owner 1001 and the settings file's 1000, user 1000 would remain and a list would
    // follow.
    if (w.users.empty() && w.groups.empty())
        return access;
    const auto read = [](bool on) { return static_cast<std::uint16_t>(on ? ACL_READ : 0); };
    // The entries must go in this order, and named entries require a mask, or the kernel rejects
    // the list.
    access.acl.push_back({ACL_USER_OBJ, read(owner_bit), 0});
    for (uid_t user : w.users)
        access.acl.push_back({ACL_USER, ACL_READ, user});
    access.acl.push_back({ACL_GROUP_OBJ, read(group_reads), 0});
    for (gid_t group : w.groups)
        access.acl.push_back({ACL_GROUP, ACL_READ, group});
    access.acl.push_back({ACL_MASK, ACL_READ, 0});
    access.acl.push_back({ACL_OTHER, read(w.others), 0});
    // The group bits now stand for the mask, which is read, even where the owning group itself
    // gets nothing: 0400 becomes 0440.
    access.mode = (access.mode & ~static_cast<mode_t>(S_IRWXG)) | S_IRGRP;
    return access;
}

// Each write bit becomes the read bit of the same class and the rest is dropped: 0664 gives 0440,
// 0644 gives 0400.
mode_t lock_mode(const struct stat& settings)
{
    mode_t mode = 0;
    if (settings.st_mode & S_IWUSR)
        mode |= S_IRUSR;
    if (settings.st_mode & S_IWGRP)
        mode |= S_IRGRP;
    if (settings.st_mode & S_IWOTH)
        mode |= S_IROTH;
    return mode;
}

std::string kind_of(mode_t mode)
{
    if (S_ISFIFO(mode))
        return _("a FIFO");
    if (S_ISDIR(mode))
        return _("a directory");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return _("a device");
    if (S_ISSOCK(mode))
        return _("a socket");
    if (S_ISLNK(mode))
        return _("a symbolic link");
    return _("a file");
}

std::string user_name(uid_t user)
{
    const passwd* entry = getpwuid(user);
    return entry != nullptr ? entry->pw_name : std::to_string(user);
}
