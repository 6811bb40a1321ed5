// The command wrappers load on first use; a load that fails fails the command.
export const loadCommands = () => import('./commands');
