#pragma once
// The one act on what the pipeline checked and pinned: moved to the Trash or removed
// permanently, its failures told in the job's texts.
#include "platform/trash.hpp"
#include "removal/removal_pipeline.hpp"

namespace pt {

enum class RemovalAct { move_to_trash, delete_permanently };

// Runs `hooks.between_check_and_act`, then the act on `s.target`. A failure of the
// remover or the Trash reads `act_failed` with the remover's text ("Error during a
// `trash` operation: …" for the Trash); a target that is no longer the checked object
// reads `act_target_changed`. Permanent removal also needs the path as given and the
// pinned path inside the home folder (`cannot_resolve_home`, `outside_home`); a path
// gone by then counts as removed, and a link pinned as the entry itself is unlinked.
[[nodiscard]] Status act_on_checked(const RemovalJob& job, const RemovalSubject& s, RemovalAct act,
                                    Trash* trash, const RemovalHooks& hooks = {});

}  // namespace pt
