// Which of the first screen's answers the server gives: one it does not know yet (404) is left
// out of the floor, and named.

/** Answers { routes, leftOut }: the routes of `wanted` that answer, and those that answer 404. */
export async function readableRoutes(url, token, wanted) {
  const routes = [];
  const leftOut = [];
  for (const route of wanted) {
    const answer = await fetch(new URL(route, url), { headers: { 'X-Velmora-Api': '1', Authorization: `Bearer ${token}` } });
    await answer.arrayBuffer();
    if (answer.status === 404) leftOut.push(route);
    else if (!answer.ok) throw new Error(`${route} answered ${answer.status}`);
    else routes.push(route);
  }
  return { routes, leftOut };
}
