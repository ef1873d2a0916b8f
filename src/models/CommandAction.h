#pragma once

// What running a palette command does; the palette view carries it out.
// `deleteFiles` stands for the table's "delete", which C++ reserves.
enum class CommandAction
{
    rename,
    massRename,
    copy,
    move,
    deleteFiles,
    createTemplate,
    manageTemplates,
    organizeByTemplate,
    newFolder,
    selectAll,
    toggleViewMode,
    showPhotosOnly,
    showAllFiles,
    showCombined
};
